#pragma once

#include <QString>
#include <optional>

namespace kitabora {

// Who the client acts for. Read at the moment each request starts, so a
// sign-out makes every later request fail without sending anything.
class ActingUserSource {
public:
    virtual ~ActingUserSource() = default;
    virtual std::optional<QString> actingUserId() const = 0;
};

} // namespace kitabora
