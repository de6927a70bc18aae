#pragma once

namespace kitabora {

// Placeholder: filled in by the academics work.
struct GradingStore {
};

} // namespace kitabora
