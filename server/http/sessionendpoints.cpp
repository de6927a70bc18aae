#include "server/http/endpoints.h"

#include "server/http/conductvisibility.h"
#include "server/storage/bootstraprepository.h"
#include "server/storage/userdirectory.h"

#include <QtDebug>

using namespace Qt::StringLiterals;

namespace kitabora {

ApiReply storageFailure(const QString& what, const QString& error) {
    qWarning().noquote() << what << u"failed:"_s << error;
    return ApiReply::error(500, u"internal"_s, what + u" failed"_s);
}

ApiReply sessionReply(const Database& database, const AppUser& user) {
    QString error;
    const std::optional<QJsonObject> session = readSession(database, user, &error);
    if (!session)
        return storageFailure(u"Reading the session"_s, error);
    return ApiReply::json(*session);
}

ApiReply bootstrapReply(const Database& database, const AppUser& user) {
    BootstrapScope scope{user.schoolId, std::nullopt};
    if (user.role == u"parent")
        scope.parentUserId = user.id;
    QString error;
    std::optional<QJsonObject> payload = readBootstrap(database, scope, &error);
    if (!payload)
        return storageFailure(u"Reading the bootstrap"_s, error);
    withholdConductRecords(database, user, *payload);
    return ApiReply::json(*payload);
}

} // namespace kitabora
