/*
 * Applies each boarding change to the local stores and then sends it to the service. The four
 * public functions share one order: copy the store members concerned, make the change, refresh the
 * school context, send the request with the copy as its undo. A change that is declined locally
 * returns nothing before any refresh or request. What they return is the client's own result,
 * which the service's answer may still correct in the stores.
 */
#include "client/screens/welfare/boardingactions.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/welfare/conductactions.h"
#include "client/session/schoolcontext.h"
#include "core/store/stores.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Copies of the register as shown, for a refusal to put back. The
// demonstration beds and sign-outs are made first, so the copy holds them.
StoreUndo bedsUndo(Stores& stores) {
    boardingStore(stores);
    return StoreUndo::of(stores.boarding.allocations, stores.boarding.movePreferences);
}

StoreUndo signOutsUndo(Stores& stores) {
    boardingStore(stores);
    // The counter is put back together with the list, so both return to the same moment.
    return StoreUndo::of(stores.boarding.signOuts, stores.boarding.signOutCounter);
}

// The service's copy of the record replaces the one the client made: its id
// is the service's number.
void takeStoredSignOut(Stores& stores, const QString& provisionalId, const QJsonObject& answer) {
    SignOutRecord stored = fromJson<SignOutRecord>(answer.value(u"record"_s).toObject());
    // An empty id counts as no record in the answer, and the client's own record then stays in the
    // register.
    if (stored.id.isEmpty())
        return;
    // Looks the record up by the id the client gave it. After the replacement the row carries the
    // service's id, so a provisional id kept elsewhere no longer finds it. If no row matches,
    // nothing changes.
    for (SignOutRecord& r : stores.boarding.signOuts)
        if (r.schoolId == stored.schoolId && r.id == provisionalId) {
            r = completeSignOut(stores, std::move(stored));
            // Has to leave the loop here: `stored` has been moved from, and the next comparison
            // would read it again.
            return;
        }
}

} // namespace

std::optional<BedAllocation> moveBoarderNow(AppContext& context, const QString& studentId,
                                            const QString& dormitoryId) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = bedsUndo(stores);
    const std::optional<BedAllocation> moved =
        moveBoarder(stores, schoolId, studentId, dormitoryId);
    // Declined moves end here; the undo is dropped unused, as nothing was changed or sent.
    if (!moved)
        return std::nullopt;
    context.school.refresh();

    // Looked up before sending and captured by value, because the toast that names the dormitory
    // appears only when the answer arrives.
    QString dormitoryName;
    for (const StaffedDormitory& d : dormitoriesOf(stores, schoolId))
        if (d.id == dormitoryId)
            dormitoryName = d.name;
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send(
        {u"boarder-move"_s,
         {{u"studentId"_s, studentId}, {u"dormitoryId"_s, dormitoryId}},
         std::move(undo),
         u"Could not move"_s,
         [&stores, &school, &toasts, moved, dormitoryName](const QJsonObject& answer) {
             // The service chose the bed; the client shows the one it keeps.
             const BedAllocation stored =
                 fromJson<BedAllocation>(answer.value(u"allocation"_s).toObject());
             // Searches again by school and student instead of keeping a position, since the list
             // may have changed while the request was under way. Only the dormitory and bed are
             // taken over: if the client chose bed 4 and the answer says 7, the row becomes 7 and
             // keeps its other fields. An answer without a dormitory leaves the client's choice.
             for (BedAllocation& a : stores.boarding.allocations)
                 if (a.schoolId == moved->schoolId && a.studentId == moved->studentId &&
                     !stored.dormitoryId.isEmpty()) {
                     a.dormitoryId = stored.dormitoryId;
                     a.bedNumber = stored.bedNumber;
                 }
             school.refresh();
             toasts.success(u"Bed reallocated"_s, u"Moved to "_s + dormitoryName + u"."_s);
         },
         {}});
    // Holds the bed the client chose, before any answer.
    return moved;
}

std::optional<StaffedDormitory>
reassignDormitoryStaff(AppContext& context, const QString& dormitoryId, const QString& staffId) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = StoreUndo::of(stores.boarding.dormitories);
    const std::optional<StaffedDormitory> changed =
        setDormitoryStaff(stores, schoolId, dormitoryId, staffId);
    if (!changed)
        return std::nullopt;
    context.school.refresh();

    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send({u"dormitory-staff"_s,
                          {{u"dormitoryId"_s, dormitoryId}, {u"staffId"_s, staffId}},
                          std::move(undo),
                          u"Could not update the dormitory staff"_s,
                          [&school, &toasts, changed](const QJsonObject&) {
                              // Nothing is read from the answer: the staff member set locally
                              // stays. The toast uses the copy made at sending, so it names that
                              // change even if the dormitory has changed again since.
                              school.refresh();
                              toasts.success(u"Dormitory staff updated"_s,
                                             changed->staffName + u" now looks after "_s +
                                                 changed->name + u"."_s);
                          },
                          {}});
    return changed;
}

std::optional<SignOutRecord> signOutNow(AppContext& context, SignOutInput input) {
    // Checked before the stores are touched, so a user without a staff record leaves the register
    // and its counter alone.
    const std::optional<QString> staffId = actingStaffId(context);
    if (!staffId)
        return std::nullopt;
    // Overwrites whatever the caller put in these two fields: the school is the current one and
    // the authoriser is the acting user. Neither is part of the payload.
    input.schoolId = context.school.school().id;
    input.authorisedBy = *staffId;
    Stores& stores = context.stores;
    StoreUndo undo = signOutsUndo(stores);
    const std::optional<SignOutRecord> record = signOutBoarder(stores, input);
    if (!record)
        return std::nullopt;
    context.school.refresh();

    // Time and reason come from the stored record, not from the input, so the service receives
    // what the register now shows.
    QJsonObject payload{{u"studentId"_s, input.studentId},
                        {u"outAt"_s, record->outAt},
                        {u"reason"_s, record->reason}};
    // With no expected return the key is left out altogether, not sent as an empty text.
    if (record->expectedBackAt)
        payload.insert(u"expectedBackAt"_s, *record->expectedBackAt);
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send({u"boarder-sign-out"_s,
                          payload,
                          std::move(undo),
                          u"Could not sign out"_s,
                          [&stores, &school, &toasts, record](const QJsonObject& answer) {
                              // Replaces the record before the refresh, so the screens redraw with
                              // the service's id and not the provisional one.
                              takeStoredSignOut(stores, record->id, answer);
                              school.refresh();
                              toasts.success(record->studentName + u" signed out"_s,
                                             u"Expected back "_s +
                                                 record->expectedBackAt.value_or(u"unspecified"_s) +
                                                 u"."_s);
                          },
                          {}});
    return record;
}

std::optional<SignOutRecord> signInNow(AppContext& context, const QString& recordId) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = signOutsUndo(stores);
    // Gives nothing when the sign-in is declined, and then no request is sent.
    const std::optional<SignOutRecord> record = signInBoarder(stores, schoolId, recordId);
    if (!record)
        return std::nullopt;
    context.school.refresh();

    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send({u"boarder-sign-in"_s,
                          {{u"id"_s, recordId}},
                          std::move(undo),
                          u"Could not sign in"_s,
                          [&stores, &school, &toasts, record](const QJsonObject& answer) {
                              // The same replacement as for a sign-out: the row found by this id
                              // is swapped whole for the service's version.
                              takeStoredSignOut(stores, record->id, answer);
                              school.refresh();
                              toasts.success(record->studentName + u" signed back in"_s);
                          },
                          {}});
    return record;
}

} // namespace kitabora
