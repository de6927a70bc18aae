#pragma once

namespace kitabora {

// Placeholder: filled in by the records work.
struct FeeStore {
};

} // namespace kitabora
