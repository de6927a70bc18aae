/*
 * Keeps the register of boarders leaving and coming back. A sign-out is first tested by
 * signOutRefusal, then built, completed with names and dormitory, and put at the front of the
 * list; signing in fills the return time of that same record. A record without a return time means
 * the boarder is away, and the lists, the candidates and the duplicate check all rest on that one
 * test.
 */
#include "core/welfare/boardingregister.h"

#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/school/reference.h"
#include "core/store/stores.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool boardingOn(const Stores& stores, const QString& schoolId) {
    return schoolSettings(stores, schoolId).boardingEnabled;
}

bool isOut(const SignOutRecord& r) {
    return !r.returnedAt;
}

bool isOutNow(const Stores& stores, const QString& schoolId, const QString& studentId) {
    for (const SignOutRecord& r : std::as_const(boardingStore(stores).signOuts))
        if (r.schoolId == schoolId && r.studentId == studentId && isOut(r))
            return true;
    return false;
}

// The pointer leads into the store's own staff list, so use it at once and do not keep it across a
// change to that list.
const StaffMember* schoolStaff(const Stores& stores, const QString& schoolId,
                               const QString& staffId) {
    for (const StaffMember& m : stores.staff.members)
        if (m.schoolId == schoolId && m.id == staffId)
            return &m;
    return nullptr;
}

} // namespace

QList<SignOutRecord> signOutHistory(const Stores& stores, const QString& schoolId) {
    QList<SignOutRecord> out;
    if (!boardingOn(stores, schoolId))
        return out;
    for (const SignOutRecord& r : std::as_const(boardingStore(stores).signOuts))
        if (r.schoolId == schoolId)
            out.append(r);
    return out;
}

// Inherits the boarding check and the order of the records from signOutHistory.
QList<SignOutRecord> signedOutNow(const Stores& stores, const QString& schoolId) {
    QList<SignOutRecord> out = signOutHistory(stores, schoolId);
    out.removeIf([](const SignOutRecord& r) { return !isOut(r); });
    return out;
}

// Active boarders minus those with an open record, so the list offers nobody whom signOutRefusal
// would turn down as already signed out.
QList<Student> signOutCandidates(const Stores& stores, const QString& schoolId) {
    QSet<QString> away;
    for (const SignOutRecord& r : signedOutNow(stores, schoolId))
        away.insert(r.studentId);
    QList<Student> out = activeBoarders(stores, schoolId);
    out.removeIf([&](const Student& s) { return away.contains(s.id); });
    return out;
}

// Without an expected time nothing counts as late, and a return at exactly the expected time is on
// time.
bool isReturnedLate(const SignOutRecord& record) {
    return record.returnedAt && record.expectedBackAt &&
           *record.returnedAt > *record.expectedBackAt;
}

// The times are compared as text, which follows time order only while both share one zero-padded,
// year-first layout. The limit is the last minute of the reference day: a boarder expected at
// 18:00 that day and still out is overdue, one expected at 23:59 is not.
bool isOverdue(const SignOutRecord& record) {
    return !record.returnedAt && record.expectedBackAt &&
           *record.expectedBackAt < kReferenceDate + u" 23:59";
}

// Works on its own copy and looks up the names again from the ids. A student who is not found
// keeps the name already in the record, and an unknown authoriser is shown by id.
SignOutRecord completeSignOut(const Stores& stores, SignOutRecord r) {
    if (const auto student = studentById(stores, r.schoolId, r.studentId))
        r.studentName = student->name;
    // A boarder still waiting for a bed may leave too; the register then
    // shows no dormitory.
    r.dormitoryId.clear();
    r.dormitoryName = u"—"_s;
    if (const auto bed = bedOf(stores, r.schoolId, r.studentId)) {
        r.dormitoryId = bed->dormitoryId;
        // The dash stands for no bed at all; a bed in a dormitory that cannot be found leaves the
        // name empty instead.
        r.dormitoryName.clear();
        for (const Dormitory& d : stores.boarding.dormitories)
            if (d.schoolId == r.schoolId && d.id == bed->dormitoryId)
                r.dormitoryName = d.name;
    }
    const StaffMember* authoriser = schoolStaff(stores, r.schoolId, r.authorisedBy);
    r.authorisedByName = authoriser ? authoriser->name : r.authorisedBy;
    return r;
}

// An empty answer means the sign-out may go ahead. The checks stop at the first failure, and the
// student must be found before the boarder test can read the record.
QString signOutRefusal(const Stores& stores, const SignOutInput& input) {
    if (!boardingOn(stores, input.schoolId))
        return u"The school does not board students."_s;
    const std::optional<Student> student = studentById(stores, input.schoolId, input.studentId);
    if (!student)
        return u"The student is not in the school's register."_s;
    if (!isBoarder(stores, *student) || student->status != u"active")
        return u"The student is not an active boarder."_s;
    if (input.reason.trimmed().isEmpty())
        return u"Give the reason for leaving."_s;
    if (isOutNow(stores, input.schoolId, input.studentId))
        return u"The boarder is already signed out."_s;
    if (!schoolStaff(stores, input.schoolId, input.authorisedBy))
        return u"The authorising member is not on the school's staff."_s;
    return QString();
}

std::optional<SignOutRecord> signOutBoarder(Stores& stores, const SignOutInput& input) {
    if (!signOutRefusal(stores, input).isEmpty())
        return std::nullopt;
    SignOutRecord r;
    // The counter moves only after the refusal check has passed, so a refused request uses up no
    // number.
    r.id = u"so-new-"_s + QString::number(++stores.boarding.signOutCounter);
    r.schoolId = input.schoolId;
    r.studentId = input.studentId;
    r.outAt = input.outAt.trimmed().isEmpty() ? kReferenceMoment : input.outAt;
    // A blank expected time stays unset rather than becoming empty text, which would sort before
    // every real time and make the record look overdue.
    if (!input.expectedBackAt.trimmed().isEmpty())
        r.expectedBackAt = input.expectedBackAt;
    r.reason = input.reason.trimmed();
    r.authorisedBy = input.authorisedBy;
    r = completeSignOut(stores, std::move(r));
    stores.boarding.signOuts.prepend(r);
    return r;
}

std::optional<SignOutRecord> signInBoarder(Stores& stores, const QString& schoolId,
                                           const QString& recordId) {
    if (!boardingOn(stores, schoolId))
        return std::nullopt;
    boardingStore(stores);
    for (SignOutRecord& r : stores.boarding.signOuts)
        if (r.schoolId == schoolId && r.id == recordId) {
            // A second sign-in of the same record is refused, so the first return time is never
            // overwritten.
            if (!isOut(r))
                return std::nullopt;
            r.returnedAt = kReferenceMoment;
            return r;
        }
    return std::nullopt;
}

} // namespace kitabora
