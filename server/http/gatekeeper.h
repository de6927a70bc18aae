#pragma once

#include "core/access/users.h"
#include "server/auth/credentials.h"
#include "server/http/apimessage.h"
#include "server/storage/database.h"
#include "server/storage/userdirectory.h"

#include <optional>
#include <variant>

namespace kitabora {

// Decides who is asking: the access key (when the service has one), then
// the account named by "X-Kitabora-User", which must be active. In password
// mode the request must also carry "Authorization: Bearer <token>" of a live
// session of that same account.
class Gatekeeper {
public:
    // users, when given, keeps the accounts read between requests.
    explicit Gatekeeper(QByteArray accessKey, SignInMode mode = SignInMode::Picker,
                        ActiveUsers* users = nullptr);

    SignInMode mode() const { return m_mode; }
    // The digest of the request's bearer token, or empty when it has none.
    static QByteArray bearerDigest(const ApiRequest& request);

    // The acting user, or the envelope refusing the request; the account is
    // read through the calling thread's connection.
    std::variant<AppUser, ApiReply> admit(const ApiRequest& request, Database& database) const;

    // The sign-in list and the password sign-in come before anybody has
    // signed in, so they name no user; they are the only such paths.
    static bool needsNoUser(const ApiRequest& request);
    static QString signInAccountsPath();
    static QString passwordSignInPath();
    // For a request that names no user: the refusal when the service has an
    // access key and the request does not carry it; none when admitted.
    std::optional<ApiReply> refuseWithoutAccessKey(const ApiRequest& request) const;

private:
    bool accessKeyMatches(const QByteArray& offered) const;
    std::optional<ApiReply> refuseWithoutSession(const ApiRequest& request, const QString& userId,
                                                 Database& database) const;

    QByteArray m_accessKeyDigest; // empty when no key is configured
    SignInMode m_mode;
    ActiveUsers* m_users = nullptr;
};

} // namespace kitabora
