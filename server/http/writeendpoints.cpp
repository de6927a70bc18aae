/*
 * Answers a request to lock or unlock an assessment for the whole school. The caller's right is
 * checked first, then the shape of the body, and only then is the storage layer asked to make the
 * change. Its outcome is translated into an HTTP status, so the storage code needs no knowledge of
 * replies.
 */
#include "server/http/endpoints.h"

#include "server/http/authorisation.h"
#include "server/storage/assessmentlocks.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

ApiReply badRequest(const QString& message) {
    return ApiReply::error(400, u"bad_request"_s, message);
}

} // namespace

ApiReply assessmentLockReply(Database& database, AccessRules& rules, const ApiRequest& request,
                             const AppUser& user) {
    // Checked before the body is parsed, so a user without the right gets 403 whatever was sent.
    if (!rules.can(database, user, u"action:manage-assessments"))
        return ApiReply::error(403, u"forbidden"_s,
                               u"Locking assessments needs the right to manage assessments"_s);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return badRequest(u"The body is not valid JSON: "_s + parseError.errorString());
    const QJsonObject body = doc.object();
    // The types are tested because toBool() turns anything that is not a boolean into false:
    // {"isLocked": "true"} would otherwise unlock the assessment.
    if (!doc.isObject() || !body.value(u"id"_s).isString() ||
        body.value(u"id"_s).toString().isEmpty() || !body.value(u"isLocked"_s).isBool())
        return badRequest(u"Expected {\"id\": text, \"isLocked\": true or false}"_s);

    const QString id = body.value(u"id"_s).toString();
    QString error;
    // The school comes from the signed-in user and not from the body, so an id that belongs to
    // another school ends as 404.
    switch (storeAssessmentLock(database, user.schoolId, id, body.value(u"isLocked"_s).toBool(),
                                &error)) {
    case LockOutcome::Stored:
        return ApiReply::json({{u"ok"_s, true}});
    case LockOutcome::UnknownAssessment:
        return ApiReply::error(404, u"not_found"_s, u"No such assessment in this school"_s);
    case LockOutcome::TeacherCreated:
        return ApiReply::error(409, u"conflict"_s,
                               u"Teacher-created assessments have no school-wide lock"_s);
    // Leaves the switch for the storage failure reply below, the one outcome for which `error` is
    // passed on.
    case LockOutcome::Failed:
        break;
    }
    return storageFailure(u"Storing the assessment lock"_s, error);
}

} // namespace kitabora
