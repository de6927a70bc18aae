/*
 * Assigns boarders to numbered dormitory beds and answers who holds which bed. The assignments are
 * records in stores.boarding.allocations: initialBedAllocations computes a whole set and returns
 * it without storing it, while moveBoarder and allocateBed change or append one stored record.
 * Readers reach the records through boardingStore, which prepares them on first use, and free beds
 * are worked out from them at each request, so no separate count has to be kept in step.
 * moveBoarder leaves its checks to moveRefusal; allocateBed makes its own.
 */
#include "core/welfare/boardingregister.h"

#include "core/people/students.h"
#include "core/store/stores.h"

#include <QSet>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

BedAllocation allocation(const Student& s, const QString& dormitoryId, int bed) {
    return {s.schoolId, dormitoryId, s.id, s.name, s.className, bed};
}

const Dormitory* findDormitory(const Stores& stores, const QString& schoolId,
                               const QString& dormitoryId) {
    for (const Dormitory& d : stores.boarding.dormitories)
        if (d.schoolId == schoolId && d.id == dormitoryId)
            return &d;
    return nullptr;
}

// The lowest bed number of the dormitory nobody holds, or 0 when it is full.
// A dormitory with fewer allocations than beds always has one within
// 1..capacity, whatever numbers a load brought.
int lowestFreeBed(const Stores& stores, const Dormitory& d) {
    // One slot more than the capacity lets a bed number index directly, with slot 0 unused. A
    // negative capacity is treated as 0.
    std::vector<bool> used(std::size_t(std::max(0, d.capacity)) + 1, false);
    int held = 0;
    for (const BedAllocation& a : std::as_const(boardingStore(stores).allocations)) {
        if (a.schoolId != d.schoolId || a.dormitoryId != d.id)
            continue;
        // Counted before the range test, so a record with an odd bed number still takes up a
        // place. With capacity 3 and beds 1 and 9 held, two places are taken and bed 2 is
        // returned; a third record would make the dormitory full.
        ++held;
        if (a.bedNumber >= 1 && a.bedNumber <= d.capacity)
            used[std::size_t(a.bedNumber)] = true;
    }
    if (held >= d.capacity)
        return 0;
    for (int bed = 1; bed <= d.capacity; ++bed)
        if (!used[std::size_t(bed)])
            return bed;
    return 0;
}

// Calls boardingStore first so that the records exist before the search. The pointer leads into
// the list itself, so changes through it are stored, and it must not be used after the list grows.
BedAllocation* storedBed(Stores& stores, const QString& schoolId, const QString& studentId) {
    boardingStore(stores);
    for (BedAllocation& a : stores.boarding.allocations)
        if (a.schoolId == schoolId && a.studentId == studentId)
            return &a;
    return nullptr;
}

} // namespace

QList<BedAllocation> initialBedAllocations(const Stores& stores, const QString& schoolId) {
    QList<BedAllocation> out;
    QList<Student> boarders = activeBoarders(stores, schoolId);
    const QList<StaffedDormitory> dormitories = dormitoriesOf(stores, schoolId);
    if (boarders.isEmpty() || dormitories.isEmpty())
        return out;
    // The order decides who gets a bed when room runs short, so the id breaks ties between equal
    // admission numbers.
    std::stable_sort(boarders.begin(), boarders.end(), [](const Student& a, const Student& b) {
        return a.admissionNo != b.admissionNo ? a.admissionNo < b.admissionNo : a.id < b.id;
    });

    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < dormitories.size(); ++i)
        index.insert(dormitories[i].id, i);
    std::vector<int> taken(std::size_t(dormitories.size()), 0);
    std::vector<bool> placed(std::size_t(boarders.size()), false);
    // The raised count is also the bed number, so beds are given out as 1, 2, 3 without gaps.
    // Nothing is checked here: hasRoom must have said yes for the same pair first.
    auto place = [&](qsizetype b, qsizetype d) {
        const int bed = ++taken[std::size_t(d)];
        out.append(allocation(boarders[b], dormitories[d].id, bed));
        placed[std::size_t(b)] = true;
    };
    auto hasRoom = [&](qsizetype d, const Student& s) {
        return dormitories[d].gender == s.gender && taken[std::size_t(d)] < dormitories[d].capacity;
    };

    // Requested dormitories are served first, before boarders without a request can fill them. A
    // request for an unknown, full or other-gender dormitory is passed over, and the boarder joins
    // the second pass.
    const QHash<QString, QString>& preferences = stores.boarding.movePreferences;
    for (qsizetype b = 0; b < boarders.size(); ++b) {
        const auto preferred = preferences.constFind(boarders[b].id);
        if (preferred == preferences.cend())
            continue;
        const auto d = index.constFind(*preferred);
        if (d != index.cend() && hasRoom(*d, boarders[b]))
            place(b, *d);
    }
    // The rest go to the first dormitory in list order with room for their gender. A boarder for
    // whom none has room gets no record.
    for (qsizetype b = 0; b < boarders.size(); ++b) {
        if (placed[std::size_t(b)])
            continue;
        for (qsizetype d = 0; d < dormitories.size(); ++d)
            if (hasRoom(d, boarders[b])) {
                place(b, d);
                break;
            }
    }
    return out;
}

QList<BedAllocation> bedAllocations(const Stores& stores, const QString& schoolId) {
    QList<BedAllocation> out;
    // Switching boarding off hides the stored records from this reader but does not delete them.
    if (!schoolSettings(stores, schoolId).boardingEnabled)
        return out;
    for (const BedAllocation& a : std::as_const(boardingStore(stores).allocations))
        if (a.schoolId == schoolId)
            out.append(a);
    return out;
}

QList<BedAllocation> dormitoryBeds(const Stores& stores, const QString& schoolId,
                                   const QString& dormitoryId) {
    QList<BedAllocation> out = bedAllocations(stores, schoolId);
    out.removeIf([&](const BedAllocation& a) { return a.dormitoryId != dormitoryId; });
    // The stable sort keeps records that share a bed number in store order.
    std::stable_sort(out.begin(), out.end(), [](const BedAllocation& a, const BedAllocation& b) {
        return a.bedNumber < b.bedNumber;
    });
    return out;
}

std::optional<BedAllocation> bedOf(const Stores& stores, const QString& schoolId,
                                   const QString& studentId) {
    if (!schoolSettings(stores, schoolId).boardingEnabled)
        return std::nullopt;
    for (const BedAllocation& a : std::as_const(boardingStore(stores).allocations))
        if (a.schoolId == schoolId && a.studentId == studentId)
            return a;
    return std::nullopt;
}

QList<Student> boardersAwaitingBed(const Stores& stores, const QString& schoolId) {
    QSet<QString> allocated;
    for (const BedAllocation& a : std::as_const(boardingStore(stores).allocations))
        if (a.schoolId == schoolId)
            allocated.insert(a.studentId);
    QList<Student> out = activeBoarders(stores, schoolId);
    // A boarder is waiting when no stored record of the school carries the student's id.
    out.removeIf([&](const Student& s) { return allocated.contains(s.id); });
    return out;
}

QList<StaffedDormitory> moveChoices(const Stores& stores, const QString& schoolId,
                                    const QString& studentId) {
    QList<StaffedDormitory> out = dormitoriesOf(stores, schoolId);
    QString gender;
    // The dormitory a boarder sleeps in decides the gender; the student register is asked only
    // when there is no bed. If neither gives one, gender stays empty and every choice is removed.
    // Full dormitories remain in the list, as does the present one.
    if (const auto bed = bedOf(stores, schoolId, studentId)) {
        if (const Dormitory* d = findDormitory(stores, schoolId, bed->dormitoryId))
            gender = d->gender;
    } else if (const auto student = studentById(stores, schoolId, studentId)) {
        gender = student->gender;
    }
    out.removeIf([&](const StaffedDormitory& d) { return gender.isEmpty() || d.gender != gender; });
    return out;
}

// Returns the first reason that applies, or empty text when the move may go ahead. The student and
// dormitory are looked up before the tests that read their fields, so those tests can rely on
// both.
QString moveRefusal(const Stores& stores, const QString& schoolId, const QString& studentId,
                    const QString& dormitoryId) {
    if (!schoolSettings(stores, schoolId).boardingEnabled)
        return u"The school does not board students."_s;
    const std::optional<Student> student = studentById(stores, schoolId, studentId);
    if (!student)
        return u"The student is not in the school's register."_s;
    const Dormitory* d = findDormitory(stores, schoolId, dormitoryId);
    if (!d)
        return u"The school has no such dormitory."_s;
    if (!isBoarder(stores, *student) || student->status != u"active")
        return u"The student is not an active boarder."_s;
    if (d->gender != student->gender)
        return u"The dormitory is for the other gender."_s;
    if (lowestFreeBed(stores, *d) == 0)
        return u"The dormitory is full."_s;
    return QString();
}

std::optional<BedAllocation> moveBoarder(Stores& stores, const QString& schoolId,
                                         const QString& studentId, const QString& dormitoryId) {
    // The lookups below are dereferenced without a test because passing this check proves that the
    // student and the dormitory exist and that a bed is free.
    if (!moveRefusal(stores, schoolId, studentId, dormitoryId).isEmpty())
        return std::nullopt;
    // Kept apart from the allocation, since initialBedAllocations reads these requests when it
    // computes a set.
    stores.boarding.movePreferences.insert(studentId, dormitoryId);
    const Dormitory& d = *findDormitory(stores, schoolId, dormitoryId);
    BedAllocation* current = storedBed(stores, schoolId, studentId);
    if (current && current->dormitoryId == dormitoryId)
        return *current; // already there: keeps the bed
    // Found while the boarder's record still names the old dormitory, so it does not count against
    // the new one. With beds 1 and 3 held there, the boarder gets bed 2.
    const int bed = lowestFreeBed(stores, d);
    // Changing the record in place keeps one record per boarder and frees the old bed at once. The
    // name and class stay as stored.
    if (current) {
        current->dormitoryId = dormitoryId;
        current->bedNumber = bed;
        return *current;
    }
    const Student student = *studentById(stores, schoolId, studentId);
    stores.boarding.allocations.append(allocation(student, dormitoryId, bed));
    return stores.boarding.allocations.last();
}

std::optional<BedAllocation> allocateBed(Stores& stores, const QString& schoolId,
                                         const QString& studentId) {
    const std::optional<Student> student = studentById(stores, schoolId, studentId);
    // A boarder who already holds a bed is turned away, so a repeated call adds no second record.
    if (!student || !isBoarder(stores, *student) || student->status != u"active" ||
        storedBed(stores, schoolId, studentId))
        return std::nullopt;
    // The first dormitory in store order with a matching gender and a free bed is taken; move
    // requests are not consulted. lowestFreeBed gives 0 for a full one, which sends the search on
    // to the next.
    for (const Dormitory& d : stores.boarding.dormitories) {
        if (d.schoolId != schoolId || d.gender != student->gender)
            continue;
        if (const int bed = lowestFreeBed(stores, d)) {
            stores.boarding.allocations.append(allocation(*student, d.id, bed));
            return stores.boarding.allocations.last();
        }
    }
    return std::nullopt;
}

} // namespace kitabora
