/*
 * Locks or unlocks one formal assessment of the acting user's school, after checking the right,
 * the payload, the school and the assessment's origin.
 */
#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/academics/assessments.h"
#include "core/access/access.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

WriteKind assessmentLockWrite() {
    return {
        u"assessments"_s, {u"assessments"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
            if (!can(w.stores, &w.user, u"action:manage-assessments"))
                return ApiReply::error(
                    403, u"forbidden"_s,
                    u"Locking assessments needs the right to manage assessments"_s);
            PayloadReader body(w.body);
            const QString id = body.text(u"id"_s);
            // The wanted state itself, not a toggle, so a repeated write asks for the same result.
            const bool locked = body.flag(u"isLocked"_s);
            if (!body.ok())
                return body.refusal();
            const QList<Assessment>& stored = w.stores.assessments.formal;
            // The school is part of the match, so an id from another school gets the same 404 as
            // an unknown one.
            const auto it = std::find_if(stored.cbegin(), stored.cend(), [&](const Assessment& a) {
                return a.id == id && a.schoolId == w.user.schoolId;
            });
            if (it == stored.cend())
                return ApiReply::error(404, u"not_found"_s, u"No such assessment in this school"_s);
            // A set createdBy marks a teacher's assessment. It is refused whether the write wants
            // to lock or unlock, and before the store is touched.
            if (it->createdBy)
                return ApiReply::error(409, u"conflict"_s,
                                       u"Teacher-created assessments have no school-wide lock"_s);
            setAssessmentLock(w.stores, id, locked);
            return std::nullopt;
        }};
}

} // namespace kitabora
