/*
 * Admits a request in a fixed order: the access key of the service, then the session unless the
 * mode is Picker, then the account itself. Each check returns nothing to go on or a finished error
 * reply, which admit() passes back unchanged. Sessions are looked up by the digest of the bearer
 * token, not by the token. Checking one can also write to the database, since an expired session
 * is dropped and a used one has its last use moved forward.
 */
#include "server/http/gatekeeper.h"

#include "server/auth/passwords.h"
#include "server/storage/userdirectory.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// SHA-256 gives 32 bytes for an input of any length, which lets accessKeyMatches walk two digests
// with one index.
QByteArray digestOf(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

} // namespace

// An empty key is kept as an empty digest, not as the digest of an empty text, because
// refuseWithoutAccessKey takes an empty digest to mean that no key is asked for.
Gatekeeper::Gatekeeper(QByteArray accessKey, SignInMode mode, ActiveUsers* users)
    : m_accessKeyDigest(accessKey.isEmpty() ? QByteArray() : digestOf(accessKey))
    , m_mode(mode)
    , m_users(users) {}

QByteArray Gatekeeper::bearerDigest(const ApiRequest& request) {
    const QByteArray header = request.header("Authorization").trimmed();
    constexpr QByteArrayView kScheme = "Bearer ";
    // The length is tested first because first() needs that many bytes. A bare "Bearer " was
    // trimmed to six characters and fails here, while "BEARER abc" passes, as the scheme is
    // compared in lower case.
    if (header.size() <= kScheme.size() ||
        !header.first(kScheme.size()).toLower().startsWith("bearer "))
        return {};
    const QByteArray token = header.mid(kScheme.size()).trimmed();
    // Tokens are 43 characters of URL-safe base64; anything far off is no token.
    if (token.isEmpty() || token.size() > 128)
        return {};
    return tokenDigest(token);
}

// Digests of equal length compared without an early exit, so the time taken
// tells nothing about how much of a guess was right.
bool Gatekeeper::accessKeyMatches(const QByteArray& offered) const {
    // Needs a configured key: with an empty m_accessKeyDigest the loop would read past its end, so
    // the caller tests for that first.
    const QByteArray digest = digestOf(offered);
    unsigned char difference = 0;
    // Differing bits are gathered with OR and can't be cleared again: 0x41 against 0x43 leaves
    // 0x02, and the result stays non-zero whatever follows.
    for (qsizetype i = 0; i < digest.size(); ++i)
        difference |= static_cast<unsigned char>(digest[i] ^ m_accessKeyDigest[i]);
    return difference == 0;
}

QString Gatekeeper::signInAccountsPath() {
    return u"/api/sign-in/accounts"_s;
}

QString Gatekeeper::passwordSignInPath() {
    return u"/api/session/sign-in"_s;
}

bool Gatekeeper::needsNoUser(const ApiRequest& request) {
    // The whole path must match, so "/api/session/sign-in/" with a slash at its end still needs a
    // user.
    return request.path == signInAccountsPath() || request.path == passwordSignInPath();
}

std::optional<ApiReply> Gatekeeper::refuseWithoutAccessKey(const ApiRequest& request) const {
    if (!m_accessKeyDigest.isEmpty() && !accessKeyMatches(request.header("X-Kitabora-Access-Key")))
        return ApiReply::error(401, u"unauthenticated"_s, u"Missing or wrong access key"_s);
    return std::nullopt;
}

std::optional<ApiReply> Gatekeeper::refuseWithoutSession(const ApiRequest& request,
                                                         const QString& userId,
                                                         Database& database) const {
    if (m_mode == SignInMode::Picker)
        return std::nullopt;
    const QByteArray digest = bearerDigest(request);
    if (digest.isEmpty())
        return ApiReply::error(401, u"unauthenticated"_s, u"Sign in with your password"_s);
    QString error;
    const std::optional<SessionToken> session = findSessionToken(database, digest, &error);
    // A failed read is told apart from a missing session, so a storage fault does not tell the
    // client to sign in again.
    if (!error.isEmpty())
        return ApiReply::error(500, u"internal"_s, u"The sessions could not be read"_s);
    // A token of another account is refused like no token: the header names
    // who acts, the token proves it.
    if (!session || session->userId != userId)
        return ApiReply::error(401, u"unauthenticated"_s,
                               u"Your session has ended: sign in again"_s);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 idle = session->lastUsed.secsTo(now);
    // The refusal does not wait on the deletion: if that fails, the old lastUsed gets the next
    // request refused too.
    if (idle > kSessionIdleSeconds) {
        Transaction transaction(database, Transaction::Kind::Write);
        if (dropSessionToken(database, digest, &error))
            transaction.commit(&error);
        return ApiReply::error(401, u"unauthenticated"_s,
                               u"Your session has expired: sign in again"_s);
    }
    // Written at most once a minute per session, so a busy client does not
    // turn every read into a write.
    if (idle > 60) {
        // After a use stored at second 0, requests at 30 and 60 write nothing and one at 61 moves
        // lastUsed. The stored time can thus lag the real last request by about a minute, and the
        // idle limit counts from the stored one.
        Transaction transaction(database, Transaction::Kind::Write);
        if (!touchSessionToken(database, digest, now, &error) || !transaction.commit(&error))
            return ApiReply::error(500, u"internal"_s, u"The session could not be kept"_s);
    }
    return std::nullopt;
}

std::variant<AppUser, ApiReply> Gatekeeper::admit(const ApiRequest& request,
                                                  Database& database) const {
    // Comes first so that a request without the key costs no database read.
    if (std::optional<ApiReply> refusal = refuseWithoutAccessKey(request))
        return *std::move(refusal);

    const QString userId = QString::fromUtf8(request.header("X-Kitabora-User")).trimmed();
    if (userId.isEmpty())
        return ApiReply::error(401, u"unauthenticated"_s, u"No user named in X-Kitabora-User"_s);
    if (std::optional<ApiReply> refusal = refuseWithoutSession(request, userId, database))
        return *std::move(refusal);
    QString error;
    // The account is read even after a valid session, so one that is no longer active is refused
    // while its token still lives. m_users is not owned and must outlive this object.
    std::optional<AppUser> user = m_users ? m_users->find(database, userId, &error)
                                          : findActiveUser(database, userId, &error);
    if (!error.isEmpty())
        return ApiReply::error(500, u"internal"_s, u"The user directory could not be read"_s);
    if (!user)
        return ApiReply::error(401, u"unauthenticated"_s, u"Unknown or inactive user"_s);
    return *std::move(user);
}

} // namespace kitabora
