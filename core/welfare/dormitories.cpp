/*
 * Answers a school's boarding questions from the stores: who boards, which dormitories there are
 * and who looks after them, how full they are, and the school-wide totals. Every public function
 * consults the school's boarding switch, directly or through another function here, so a school
 * with boarding off gets empty lists and zero bed figures. Results are built afresh as copies on
 * each call; setDormitoryStaff alone changes the stores.
 */
#include "core/welfare/boardingregister.h"

#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/store/stores.h"

#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool boardingOn(const Stores& stores, const QString& schoolId) {
    return schoolSettings(stores, schoolId).boardingEnabled;
}

std::optional<StaffMember> schoolStaff(const Stores& stores, const QString& schoolId,
                                       const QString& staffId) {
    for (const StaffMember& m : stores.staff.members)
        if (m.schoolId == schoolId && m.id == staffId)
            return m;
    return std::nullopt;
}

// A staff id that matches nobody in the dormitory's school stands in for the name, so the
// dormitory is still listed.
StaffedDormitory staffed(const Stores& stores, const Dormitory& d) {
    StaffedDormitory out{d, QString()};
    const auto member = schoolStaff(stores, d.schoolId, out.staffId);
    out.staffName = member ? member->name : out.staffId;
    return out;
}

} // namespace

// Looks at residence but not at status, so a student who is not active can still pass; callers
// that need current boarders must test the status too.
bool isBoarder(const Stores& stores, const Student& student) {
    return boardingOn(stores, student.schoolId) && student.residence == u"boarder";
}

QList<Student> activeBoarders(const Stores& stores, const QString& schoolId) {
    QList<Student> out;
    if (!boardingOn(stores, schoolId))
        return out;
    for (const Student& s : studentsOf(stores, schoolId))
        if (s.status == u"active" && s.residence == u"boarder")
            out.append(s);
    return out;
}

QList<StaffedDormitory> dormitoriesOf(const Stores& stores, const QString& schoolId) {
    QList<StaffedDormitory> out;
    if (!boardingOn(stores, schoolId))
        return out;
    for (const Dormitory& d : stores.boarding.dormitories)
        if (d.schoolId == schoolId)
            out.append(staffed(stores, d));
    return out;
}

std::optional<StaffedDormitory> setDormitoryStaff(Stores& stores, const QString& schoolId,
                                                  const QString& dormitoryId,
                                                  const QString& staffId) {
    // Both checks come before the search, so a staff id unknown to this school leaves the
    // dormitory's old assignment untouched.
    if (!boardingOn(stores, schoolId) || !schoolStaff(stores, schoolId, staffId))
        return std::nullopt;
    for (Dormitory& d : stores.boarding.dormitories)
        if (d.schoolId == schoolId && d.id == dormitoryId) {
            d.staffId = staffId;
            return staffed(stores, d);
        }
    return std::nullopt;
}

QList<DormitoryOccupancy> dormitoryOccupancy(const Stores& stores, const QString& schoolId) {
    QList<DormitoryOccupancy> out;
    const QList<StaffedDormitory> dormitories = dormitoriesOf(stores, schoolId);
    if (dormitories.isEmpty())
        return out;
    // Each tally takes one pass over its records, which leaves the loop over dormitories with
    // plain hash lookups; a dormitory without records reads as 0.
    QHash<QString, int> occupied;
    for (const BedAllocation& a : std::as_const(boardingStore(stores).allocations))
        if (a.schoolId == schoolId)
            ++occupied[a.dormitoryId];
    QHash<QString, int> away;
    for (const SignOutRecord& r : std::as_const(boardingStore(stores).signOuts))
        if (r.schoolId == schoolId && !r.returnedAt)
            ++away[r.dormitoryId];

    for (const StaffedDormitory& d : dormitories) {
        DormitoryOccupancy o;
        o.dormitory = d;
        o.occupied = occupied.value(d.id);
        o.capacity = d.capacity;
        // Goes below zero when allocations exceed capacity: 12 allocations for 10 beds give -2.
        o.free = d.capacity - o.occupied;
        // Rounds to one decimal: 7 of 12 gives floor(583.33 + 0.5) / 10 = 58.3. A capacity of 0
        // would otherwise divide by zero.
        o.occupancyPct =
            d.capacity == 0 ? 0 : std::floor(o.occupied * 1000.0 / d.capacity + 0.5) / 10.0;
        o.signedOut = away.value(d.id);
        out.append(std::move(o));
    }
    return out;
}

BoardingStats boardingStats(const Stores& stores, const QString& schoolId) {
    BoardingStats stats;
    const bool on = boardingOn(stores, schoolId);
    QSet<QString> allocated;
    if (on) {
        for (const BedAllocation& a : std::as_const(boardingStore(stores).allocations))
            if (a.schoolId == schoolId) {
                ++stats.bedsOccupied;
                // The bed count goes by allocation, while the set holds distinct students for the
                // unallocated test below.
                allocated.insert(a.studentId);
            }
        for (const Dormitory& d : stores.boarding.dormitories)
            if (d.schoolId == schoolId)
                stats.bedsTotal += d.capacity;
        for (const SignOutRecord& r : std::as_const(boardingStore(stores).signOuts))
            if (r.schoolId == schoolId && !r.returnedAt)
                ++stats.signedOutNow;
    }
    for (const Student& s : studentsOf(stores, schoolId)) {
        if (s.status != u"active")
            continue;
        // With boarding off, even a student whose residence says boarder counts as a day scholar,
        // so the two groups together still cover every active student.
        if (on && s.residence == u"boarder") {
            ++stats.boarders;
            if (!allocated.contains(s.id))
                ++stats.unallocated;
        } else {
            ++stats.dayScholars;
        }
    }
    return stats;
}

} // namespace kitabora
