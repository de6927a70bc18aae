#pragma once

namespace kitabora {

// Placeholder: filled in by the people work.
struct StaffStore {
};

} // namespace kitabora
