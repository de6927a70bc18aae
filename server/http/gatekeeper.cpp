#include "server/http/gatekeeper.h"

#include "server/storage/userdirectory.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QByteArray digestOf(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

} // namespace

Gatekeeper::Gatekeeper(QByteArray accessKey, ActiveUsers* users)
    : m_accessKeyDigest(accessKey.isEmpty() ? QByteArray() : digestOf(accessKey))
    , m_users(users) {}

// Digests of equal length compared without an early exit, so the time taken
// tells nothing about how much of a guess was right.
bool Gatekeeper::accessKeyMatches(const QByteArray& offered) const {
    const QByteArray digest = digestOf(offered);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < digest.size(); ++i)
        difference |= static_cast<unsigned char>(digest[i] ^ m_accessKeyDigest[i]);
    return difference == 0;
}

QString Gatekeeper::signInAccountsPath() {
    return u"/api/sign-in/accounts"_s;
}

bool Gatekeeper::needsNoUser(const ApiRequest& request) {
    return request.path == signInAccountsPath();
}

std::optional<ApiReply> Gatekeeper::refuseWithoutAccessKey(const ApiRequest& request) const {
    if (!m_accessKeyDigest.isEmpty() && !accessKeyMatches(request.header("X-Kitabora-Access-Key")))
        return ApiReply::error(401, u"unauthenticated"_s, u"Missing or wrong access key"_s);
    return std::nullopt;
}

std::variant<AppUser, ApiReply> Gatekeeper::admit(const ApiRequest& request,
                                                  const Database& database) const {
    if (std::optional<ApiReply> refusal = refuseWithoutAccessKey(request))
        return *std::move(refusal);

    const QString userId = QString::fromUtf8(request.header("X-Kitabora-User")).trimmed();
    if (userId.isEmpty())
        return ApiReply::error(401, u"unauthenticated"_s, u"No user named in X-Kitabora-User"_s);
    QString error;
    std::optional<AppUser> user = m_users ? m_users->find(database, userId, &error)
                                          : findActiveUser(database, userId, &error);
    if (!error.isEmpty())
        return ApiReply::error(500, u"internal"_s, u"The user directory could not be read"_s);
    if (!user)
        return ApiReply::error(401, u"unauthenticated"_s, u"Unknown or inactive user"_s);
    return *std::move(user);
}

} // namespace kitabora
