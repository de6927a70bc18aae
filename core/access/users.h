#pragma once

namespace kitabora {

// Placeholder: filled in by the access work.
struct UserStore {
};

} // namespace kitabora
