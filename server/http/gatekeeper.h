#pragma once

#include "core/access/users.h"
#include "server/http/apimessage.h"
#include "server/storage/database.h"
#include "server/storage/userdirectory.h"

#include <optional>
#include <variant>

namespace kitabora {

// Decides who is asking: the access key (when the service has one) and then
// the account named by "X-Kitabora-User", which must be active.
class Gatekeeper {
public:
    // users, when given, keeps the accounts read between requests.
    explicit Gatekeeper(QByteArray accessKey, ActiveUsers* users = nullptr);

    // The acting user, or the envelope refusing the request; the account is
    // read through the calling thread's connection.
    std::variant<AppUser, ApiReply> admit(const ApiRequest& request,
                                          const Database& database) const;

    // The sign-in list is read before anybody has signed in, so it names no
    // user; it is the only such path.
    static bool needsNoUser(const ApiRequest& request);
    static QString signInAccountsPath();
    // For a request that names no user: the refusal when the service has an
    // access key and the request does not carry it; none when admitted.
    std::optional<ApiReply> refuseWithoutAccessKey(const ApiRequest& request) const;

private:
    bool accessKeyMatches(const QByteArray& offered) const;

    QByteArray m_accessKeyDigest; // empty when no key is configured
    ActiveUsers* m_users = nullptr;
};

} // namespace kitabora
