#pragma once

#include "core/welfare/boarding.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;
struct Student;

// Everything here is empty, refused or zero for a school whose boarding is
// switched off: its students are all day scholars.

struct BoardingStats {
    int boarders = 0;    // active boarders
    int dayScholars = 0; // the other active students
    int bedsTotal = 0;
    int bedsOccupied = 0; // allocations
    int unallocated = 0;  // active boarders without a bed
    int signedOutNow = 0;

    friend bool operator==(const BoardingStats&, const BoardingStats&) = default;
};

struct DormitoryOccupancy {
    StaffedDormitory dormitory;
    int occupied = 0;
    int capacity = 0;
    int free = 0;
    double occupancyPct = 0; // one decimal
    int signedOut = 0;       // open sign-outs from this dormitory

    friend bool operator==(const DormitoryOccupancy&, const DormitoryOccupancy&) = default;
};

struct SignOutInput {
    QString schoolId;
    QString studentId;
    QString outAt;          // blank: the reference moment
    QString expectedBackAt; // blank: not given
    QString reason;
    QString authorisedBy; // staff id
};

// The student's effective residence is "boarder" (the school boards students).
bool isBoarder(const Stores& stores, const Student& student);
// Active boarders of the school, register order.
QList<Student> activeBoarders(const Stores& stores, const QString& schoolId);

// Dormitories ----------------------------------------------------------------

// Gives the first demonstration school its dormitories and switches on its
// demonstration beds and sign-out register, made on the first read from the
// register and staff of that moment. Replaces what the school had, so a
// second call changes nothing.
void addDemonstrationBoarding(Stores& stores);
// The store with the demonstration beds and sign-outs made when they are due.
// Every reader of the raw lists (bootstrap writer, service seeding) comes
// through here.
const BoardingStore& boardingStore(const Stores& stores);
QList<Dormitory> demonstrationDormitories();

QList<StaffedDormitory> dormitoriesOf(const Stores& stores, const QString& schoolId);
// Nothing when the dormitory or the school's staff member does not exist.
std::optional<StaffedDormitory> setDormitoryStaff(Stores& stores, const QString& schoolId,
                                                  const QString& dormitoryId,
                                                  const QString& staffId);
QList<DormitoryOccupancy> dormitoryOccupancy(const Stores& stores, const QString& schoolId);
BoardingStats boardingStats(const Stores& stores, const QString& schoolId);

// Beds -----------------------------------------------------------------------

// The first allocation of a school's beds: boarders by admission number
// (then id), a boarder's move preference honoured first where that
// dormitory has room, then every other boarder in the first dormitory of
// their gender with a free bed; nobody beyond capacity. Preference-pass
// allocations come first in the result.
QList<BedAllocation> initialBedAllocations(const Stores& stores, const QString& schoolId);

// The stored allocations of the school, store order.
QList<BedAllocation> bedAllocations(const Stores& stores, const QString& schoolId);
// Sorted by bed number.
QList<BedAllocation> dormitoryBeds(const Stores& stores, const QString& schoolId,
                                   const QString& dormitoryId);
std::optional<BedAllocation> bedOf(const Stores& stores, const QString& schoolId,
                                   const QString& studentId);
// Active boarders without a bed, register order.
QList<Student> boardersAwaitingBed(const Stores& stores, const QString& schoolId);

// What a move may offer: the school's dormitories of the gender of the
// boarder's current dormitory (the boarder's own without a bed), the
// current one included.
QList<StaffedDormitory> moveChoices(const Stores& stores, const QString& schoolId,
                                    const QString& studentId);
// Why the move would be refused, or an empty text when it is allowed.
QString moveRefusal(const Stores& stores, const QString& schoolId, const QString& studentId,
                    const QString& dormitoryId);
// Moves one boarder to the lowest free bed of the dormitory; every other
// boarder keeps dormitory and bed. Returns the boarder's allocation, or
// nothing when refused (boarding off, unknown student or dormitory, not an
// active boarder, other gender, dormitory full).
std::optional<BedAllocation> moveBoarder(Stores& stores, const QString& schoolId,
                                         const QString& studentId, const QString& dormitoryId);
// Gives an active boarder without a bed the lowest free bed of the first
// dormitory of their gender with room. Nothing when the student already has
// a bed, is not an active boarder, or every such dormitory is full.
std::optional<BedAllocation> allocateBed(Stores& stores, const QString& schoolId,
                                         const QString& studentId);

// Sign-outs ------------------------------------------------------------------

QList<SignOutRecord> signOutHistory(const Stores& stores, const QString& schoolId);
// Store order.
QList<SignOutRecord> signedOutNow(const Stores& stores, const QString& schoolId);
// Active boarders who are not signed out now, register order: whom the
// sign-out dialog offers.
QList<Student> signOutCandidates(const Stores& stores, const QString& schoolId);
// Came back after the expected time (texts compared as written).
bool isReturnedLate(const SignOutRecord& record);
// Still out, and expected back before the reference date's 23:59.
bool isOverdue(const SignOutRecord& record);

// Fills the boarder's name, the dormitory of the boarder's current bed
// (no id and "—" without one) and the authorising member's name (or the id).
SignOutRecord completeSignOut(const Stores& stores, SignOutRecord record);

QString signOutRefusal(const Stores& stores, const SignOutInput& input);
// Puts the new record first in the sign-out store; nothing when refused.
std::optional<SignOutRecord> signOutBoarder(Stores& stores, const SignOutInput& input);
// Stamps the return with the reference moment; nothing when the record is
// missing or already returned.
std::optional<SignOutRecord> signInBoarder(Stores& stores, const QString& schoolId,
                                           const QString& recordId);

} // namespace kitabora
