#pragma once

namespace kitabora {

// Placeholder: filled in by the people work.
struct StudentStore {
};

} // namespace kitabora
