#include "server/http/endpoints.h"

#include "server/http/conductvisibility.h"
#include "server/storage/bootstraprepository.h"
#include "server/storage/tabletext.h"
#include "server/storage/userdirectory.h"
#include "server/storage/writelog.h"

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

ApiReply bootstrapReply(const Database& database, const AppUser& user, AnswerCache& cache) {
    BootstrapScope scope{user.schoolId, std::nullopt};
    if (user.role == u"parent")
        scope.parentUserId = user.id;
    // Those who may not read the conduct register have a view of their own.
    const bool withholdConduct = !scope.parentUserId && !readsConductRecords(user);
    const QString view =
        scope.parentUserId.value_or(withholdConduct ? u"-no-conduct"_s : QString());
    // The version and the rows are read at one moment.
    const ReadSnapshot snapshot(database);
    QString error;
    const std::optional<qint64> version = schoolVersion(database, user.schoolId, &error);
    if (!version)
        return storageFailure(u"Reading the school's version"_s, error);
    if (std::optional<QByteArray> kept = cache.find(user.schoolId, view, *version))
        return ApiReply::text(*std::move(kept));
    std::optional<QByteArray> payload =
        readBootstrapText(database, scope, cache.sizeHint(user.schoolId, view), &error);
    if (!payload)
        return storageFailure(u"Reading the bootstrap"_s, error);
    if (withholdConduct)
        payload = withoutConductRecords(database, *payload);
    cache.store(user.schoolId, view, *version, *payload);
    return ApiReply::text(*std::move(payload));
}

} // namespace kitabora
