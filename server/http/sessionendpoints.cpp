#include "server/http/endpoints.h"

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

ApiReply sessionReply(const Database& database, const AppUser& user) {
    QString error;
    std::optional<QByteArray> session = readSession(database, user, &error);
    if (!session)
        return storageFailure(u"Reading the session"_s, error);
    return ApiReply::text(*std::move(session));
}

ApiReply bootstrapReply(const Database& database, const AppUser& user, AnswerCache& cache) {
    BootstrapScope scope{user.schoolId, std::nullopt};
    if (user.role == u"parent")
        scope.parentUserId = user.id;
    const QString view = scope.parentUserId.value_or(QString());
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
    cache.store(user.schoolId, view, *version, *payload);
    return ApiReply::text(*std::move(payload));
}

} // namespace kitabora
