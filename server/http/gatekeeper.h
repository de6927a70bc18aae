#pragma once

#include "core/access/users.h"
#include "server/http/apimessage.h"
#include "server/storage/database.h"

#include <variant>

namespace kitabora {

// Decides who is asking: the access key (when the service has one) and then
// the account named by "X-Kitabora-User", which must be active.
class Gatekeeper {
public:
    Gatekeeper(const Database& database, QByteArray accessKey);

    // The acting user, or the envelope refusing the request.
    std::variant<AppUser, ApiReply> admit(const ApiRequest& request) const;

private:
    bool accessKeyMatches(const QByteArray& offered) const;

    const Database& m_database;
    QByteArray m_accessKeyDigest; // empty when no key is configured
};

} // namespace kitabora
