/*
 * Builds the boarding writes: putting a member of staff in charge of a dormitory, moving a
 * boarder, and signing one out and back in. The handlers first ask refuseOutsideBoarding, then
 * read the payload, then look for the named records in the acting user's school and answer 404 if
 * one is missing. Where the boarding rules forbid the step the answer is 409. Only after that do
 * the core functions change w.stores, and the changed record goes into w.answer.
 */
#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/access/access.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Whoever may open Boarding may act on it; nobody while the school's
// boarding is off.
std::optional<ApiReply> refuseOutsideBoarding(const WriteRequest& w) {
    // The capability fails either through the role or because boarding is off. When the role alone
    // would grant it, the school must be the reason, hence 409; otherwise it is the user, hence
    // 403.
    if (can(w.stores, &w.user, u"nav:boarding"))
        return std::nullopt;
    if (roleGrants(w.user.role, u"nav:boarding"))
        return ApiReply::error(409, u"conflict"_s, u"The school does not board students"_s);
    return ApiReply::error(403, u"forbidden"_s,
                           u"Boarding is managed by the principal, the deputy and the "
                           u"administrator"_s);
}

ApiReply notFound(const QString& message) {
    return ApiReply::error(404, u"not_found"_s, message);
}

// Both school and id must match, so a dormitory of another school counts as missing.
bool hasDormitory(const Stores& stores, const QString& schoolId, const QString& dormitoryId) {
    for (const Dormitory& d : stores.boarding.dormitories)
        if (d.schoolId == schoolId && d.id == dormitoryId)
            return true;
    return false;
}

// Used for the person named in a payload and also, at sign-out, for the acting user's own staff
// record.
bool hasStaffMember(const Stores& stores, const QString& schoolId, const QString& staffId) {
    for (const StaffMember& m : stores.staff.members)
        if (m.schoolId == schoolId && m.id == staffId)
            return true;
    return false;
}

} // namespace

WriteKind dormitoryStaffWrite() {
    return {
        u"dormitory-staff"_s, {u"dormitories"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
            if (auto refusal = refuseOutsideBoarding(w))
                return refusal;
            PayloadReader body(w.body);
            const QString dormitoryId = body.text(u"dormitoryId"_s, 120);
            const QString staffId = body.text(u"staffId"_s, 120);
            if (!body.ok())
                return body.refusal();
            // Both lookups have to come before the change: they give the caller a precise 404, and
            // the result of setDormitoryStaff is used below without a test, relying on them.
            if (!hasDormitory(w.stores, w.user.schoolId, dormitoryId))
                return notFound(u"No such dormitory in this school"_s);
            if (!hasStaffMember(w.stores, w.user.schoolId, staffId))
                return notFound(u"No such member of staff in this school"_s);
            const auto dormitory =
                setDormitoryStaff(w.stores, w.user.schoolId, dormitoryId, staffId);
            w.answer = {{u"ok"_s, true}, {u"dormitory"_s, toJson(Dormitory(*dormitory))}};
            return std::nullopt;
        }};
}

// Student and dormitory are looked up first, so an unknown id is a 404 and moveRefusal is left to
// judge a move between known records.
WriteKind boarderMoveWrite() {
    return {
        u"boarder-move"_s, {u"bed_allocations"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
            if (auto refusal = refuseOutsideBoarding(w))
                return refusal;
            PayloadReader body(w.body);
            const QString studentId = body.text(u"studentId"_s, 120);
            const QString dormitoryId = body.text(u"dormitoryId"_s, 120);
            if (!body.ok())
                return body.refusal();
            if (!studentById(w.stores, w.user.schoolId, studentId))
                return notFound(u"No such student in this school"_s);
            if (!hasDormitory(w.stores, w.user.schoolId, dormitoryId))
                return notFound(u"No such dormitory in this school"_s);
            // An empty text means the move is allowed. It must be asked before moveBoarder, whose
            // result is used without a test.
            const QString problem = moveRefusal(w.stores, w.user.schoolId, studentId, dormitoryId);
            if (!problem.isEmpty())
                return ApiReply::error(409, u"conflict"_s, problem);
            const auto bed = moveBoarder(w.stores, w.user.schoolId, studentId, dormitoryId);
            w.answer = {{u"ok"_s, true}, {u"allocation"_s, toJson(*bed)}};
            return std::nullopt;
        }};
}

WriteKind signOutWrite() {
    return {u"boarder-sign-out"_s,
            {u"sign_out_records"_s},
            [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = refuseOutsideBoarding(w))
                    return refusal;
                PayloadReader body(w.body);
                SignOutInput input;
                // School and authorising person come from the acting user, not from the payload,
                // so a sign-out cannot be recorded in someone else's name.
                input.schoolId = w.user.schoolId;
                input.studentId = body.text(u"studentId"_s, 120);
                // Free text, as the register has always taken them; only
                // their length is bounded.
                input.outAt = body.optionalText(u"outAt"_s, 40).value_or(QString());
                // A missing time is kept as an empty text and is no reason to refuse here, unlike
                // the student and the reason, which are read as required.
                input.expectedBackAt =
                    body.optionalText(u"expectedBackAt"_s, 40).value_or(QString());
                input.reason = body.text(u"reason"_s, 500);
                if (!body.ok())
                    return body.refusal();
                if (!studentById(w.stores, w.user.schoolId, input.studentId))
                    return notFound(u"No such student in this school"_s);
                // An account may have no staff id, or one that matches no member of this school;
                // both are refused. The test for a missing id comes first because the id is
                // dereferenced right after it.
                if (!w.user.staffId || !hasStaffMember(w.stores, w.user.schoolId, *w.user.staffId))
                    return ApiReply::error(403, u"forbidden"_s,
                                           u"Only a member of staff can authorise a sign-out"_s);
                input.authorisedBy = *w.user.staffId;
                // Asked only now that the input is complete, so the rules judge exactly what
                // signOutBoarder will record.
                const QString problem = signOutRefusal(w.stores, input);
                if (!problem.isEmpty())
                    return ApiReply::error(409, u"conflict"_s, problem);
                const auto record = signOutBoarder(w.stores, input);
                w.answer = {{u"ok"_s, true}, {u"record"_s, toJson(*record)}};
                return std::nullopt;
            }};
}

WriteKind signInWrite() {
    return {u"boarder-sign-in"_s,
            {u"sign_out_records"_s},
            [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = refuseOutsideBoarding(w))
                    return refusal;
                PayloadReader body(w.body);
                const QString id = body.text(u"id"_s, 120);
                if (!body.ok())
                    return body.refusal();
                // Looking through the school's history first separates the two ways a sign-in can
                // fail: an id not found there is a 404, which leaves an empty result from
                // signInBoarder to mean that the boarder is already back.
                const QList<SignOutRecord> history = signOutHistory(w.stores, w.user.schoolId);
                const bool known = std::any_of(history.cbegin(), history.cend(),
                                               [&](const SignOutRecord& r) { return r.id == id; });
                if (!known)
                    return notFound(u"No such sign-out in this school"_s);
                const auto record = signInBoarder(w.stores, w.user.schoolId, id);
                // Signing in the same record a second time ends here with 409.
                if (!record)
                    return ApiReply::error(409, u"conflict"_s,
                                           u"The boarder is already signed back in"_s);
                w.answer = {{u"ok"_s, true}, {u"record"_s, toJson(*record)}};
                return std::nullopt;
            }};
}

} // namespace kitabora
