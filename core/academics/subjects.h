#pragma once

namespace kitabora {

// Placeholder: filled in by the academics work.
struct SubjectStore {
};

} // namespace kitabora
