#pragma once

namespace kitabora {

// Placeholder: filled in by the academics work.
struct AssessmentStore {
};

} // namespace kitabora
