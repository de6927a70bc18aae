#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kitabora {

// Who the client acts for. Read at the moment each request starts, so a
// sign-out makes every later request fail without sending anything.
class ActingUserSource {
public:
    virtual ~ActingUserSource() = default;
    virtual std::optional<QString> actingUserId() const = 0;
    // The session token of a password sign-in, sent as "Authorization:
    // Bearer" beside the user; empty where the database signs in by choosing
    // an account.
    virtual QByteArray sessionToken() const { return {}; }
};

} // namespace kitabora
