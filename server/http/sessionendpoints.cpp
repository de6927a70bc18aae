#include "server/http/endpoints.h"

#include "server/auth/passwords.h"
#include "server/auth/signinlimiter.h"
#include "server/http/conductvisibility.h"
#include "server/http/gatekeeper.h"
#include "server/http/payloadreader.h"
#include "server/storage/bootstraprepository.h"
#include "server/storage/tabletext.h"
#include "server/storage/userdirectory.h"
#include "server/storage/writelog.h"

#include <QJsonDocument>
#include <QtDebug>

using namespace Qt::StringLiterals;

namespace kitabora {

ApiReply storageFailure(const QString& what, const QString& error) {
    qWarning().noquote() << what << u"failed:"_s << error;
    return ApiReply::error(500, u"internal"_s, what + u" failed"_s);
}

ApiReply sessionReply(const Database& database, const AppUser& user, AnswerCache& cache) {
    QString error;
    // The version is read before the rows: a write landing between the two
    // leaves the answer kept under the older version, so it is read again.
    const std::optional<qint64> version = schoolVersion(database, user.schoolId, &error);
    if (!version)
        return storageFailure(u"Reading the school's version"_s, error);
    if (std::optional<QByteArray> kept = cache.find(user.schoolId, user.id, *version))
        return ApiReply::text(*std::move(kept));
    std::optional<QByteArray> session = readSession(database, user, &error);
    if (!session)
        return storageFailure(u"Reading the session"_s, error);
    cache.store(user.schoolId, user.id, *version, *session);
    return ApiReply::text(*std::move(session));
}

namespace {

// The school's bootstrap in one view: the kept answer at the school's
// current version, or the rows read afresh and kept. `what` names the
// step that failed.
std::optional<QByteArray> keptBootstrap(const Database& database, const BootstrapScope& scope,
                                        const QString& view, bool withholdConduct,
                                        AnswerCache& cache, QString* what, QString* error) {
    // The version and the rows are read at one moment.
    const ReadSnapshot snapshot(database);
    const std::optional<qint64> version = schoolVersion(database, scope.schoolId, error);
    if (!version) {
        *what = u"Reading the school's version"_s;
        return std::nullopt;
    }
    if (std::optional<QByteArray> kept = cache.find(scope.schoolId, view, *version))
        return kept;
    std::optional<QByteArray> payload =
        readBootstrapText(database, scope, cache.sizeHint(scope.schoolId, view), error);
    if (!payload) {
        *what = u"Reading the bootstrap"_s;
        return std::nullopt;
    }
    if (withholdConduct)
        payload = withoutConductRecords(database, *payload);
    cache.store(scope.schoolId, view, *version, *payload);
    return payload;
}

} // namespace

bool prepareBootstrap(const Database& database, const QString& schoolId, AnswerCache& cache,
                      QString* error) {
    QString what;
    return keptBootstrap(database, {schoolId, std::nullopt}, QString(), false, cache, &what, error)
        .has_value();
}

ApiReply bootstrapReply(const Database& database, const AppUser& user, AnswerCache& cache) {
    BootstrapScope scope{user.schoolId, std::nullopt};
    if (user.role == u"parent")
        scope.parentUserId = user.id;
    // Those who may not read the conduct register have a view of their own.
    const bool withholdConduct = !scope.parentUserId && !readsConductRecords(user);
    const QString view =
        scope.parentUserId.value_or(withholdConduct ? u"-no-conduct"_s : QString());
    QString what, error;
    std::optional<QByteArray> payload =
        keptBootstrap(database, scope, view, withholdConduct, cache, &what, &error);
    if (!payload)
        return storageFailure(what, error);
    return ApiReply::text(*std::move(payload));
}

namespace {

// Audit rows of sign-ins name no records; the kind says what happened.
void auditSession(Database& database, const QString& schoolId, const QString& userId,
                  const QString& kind) {
    QString error;
    Transaction transaction(database, Transaction::Kind::Write);
    if (!recordAudit(database, AuditEntry{schoolId, userId, kind, {}, {}, {}, {}}, &error) ||
        !transaction.commit(&error))
        qWarning().noquote() << u"Auditing"_s << kind << u"failed:"_s << error;
}

} // namespace

ApiReply passwordSignInReply(Database& database, const ApiRequest& request, SignInMode mode,
                             SignInLimiter& limiter) {
    if (request.method != u"POST") {
        ApiReply reply =
            ApiReply::error(405, u"method_not_allowed"_s, request.path + u" only accepts POST"_s);
        reply.allow = "POST";
        return reply;
    }
    if (mode != SignInMode::Password)
        return ApiReply::error(409, u"picker_mode"_s,
                               u"This database signs in by choosing an account"_s);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (!doc.isObject())
        return ApiReply::error(400, u"bad_request"_s, u"The body must be a JSON object"_s);
    const QJsonObject body = doc.object();
    PayloadReader read(body);
    const QString userId = read.text(u"userId"_s, 64);
    // Taken as typed: spaces may be part of a password.
    const QJsonValue passwordValue = body.value(u"password"_s);
    if (!passwordValue.isString())
        read.refuse(u"password"_s, u"must be a text"_s);
    const QByteArray password = passwordValue.toString().toUtf8();
    if (read.ok() && (password.isEmpty() || password.size() > kMaximumPasswordLength))
        read.refuse(u"password"_s, u"must be 1 to %1 bytes"_s.arg(kMaximumPasswordLength));
    if (!read.ok())
        return *read.refusal();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const qint64 wait = limiter.waitBeforeAttempt(userId, now); wait > 0)
        return ApiReply::error(
            429, u"too_many_attempts"_s,
            u"Too many failed sign-ins for this account: try again in %1 seconds"_s.arg(wait));

    QString error;
    const std::optional<AppUser> user = findActiveUser(database, userId, &error);
    if (!error.isEmpty())
        return storageFailure(u"Reading the account"_s, error);
    const QString hash = user ? passwordHashOf(database, user->id, &error) : QString();
    if (!error.isEmpty())
        return storageFailure(u"Reading the password"_s, error);
    // The hash is checked even without an account, so that the time taken
    // does not tell which accounts exist.
    bool matches = false;
    if (hash.isEmpty())
        (void)hashPassword(password);
    else
        matches = passwordMatches(hash, password);
    if (!user || hash.isEmpty() || !matches) {
        limiter.recordFailure(userId, now);
        // An unknown account belongs to no school: an empty (not a null) id.
        auditSession(database, user ? user->schoolId : u""_s, userId, u"session.sign-in-failed"_s);
        return ApiReply::error(401, u"unauthenticated"_s, u"Wrong user or password"_s);
    }
    limiter.recordSuccess(userId);

    const QByteArray token = newSessionToken();
    {
        Transaction transaction(database, Transaction::Kind::Write);
        if (!storeSessionToken(database, tokenDigest(token), user->id, now, &error) ||
            !recordAudit(database,
                         AuditEntry{user->schoolId, user->id, u"session.sign-in"_s, {}, {}, {}, {}},
                         &error) ||
            !transaction.commit(&error))
            return storageFailure(u"Starting the session"_s, error);
    }
    return ApiReply::json(
        QJsonObject{{u"token"_s, QString::fromLatin1(token)}, {u"userId"_s, user->id}});
}

ApiReply signOutReply(Database& database, const ApiRequest& request, const AppUser& user) {
    const QByteArray digest = Gatekeeper::bearerDigest(request);
    QString error;
    {
        Transaction transaction(database, Transaction::Kind::Write);
        if ((!digest.isEmpty() && !dropSessionToken(database, digest, &error)) ||
            !recordAudit(database,
                         AuditEntry{user.schoolId, user.id, u"session.sign-out"_s, {}, {}, {}, {}},
                         &error) ||
            !transaction.commit(&error))
            return storageFailure(u"Ending the session"_s, error);
    }
    return ApiReply::json(QJsonObject{{u"ok"_s, true}});
}

} // namespace kitabora
