#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;

struct Dormitory {
    QString id;
    QString schoolId;
    QString name;
    QString gender; // "M" or "F"
    int capacity = 0;
    QString staffId; // matron or dorm master
    QString block;

    friend bool operator==(const Dormitory&, const Dormitory&) = default;
};

// A dormitory as read (dormitoriesOf), with `staffName`: the name of the
// member `staffId` names, or the id when the school has no such member.
// Never stored.
struct StaffedDormitory : Dormitory {
    QString staffName;

    friend bool operator==(const StaffedDormitory&, const StaffedDormitory&) = default;
};

struct BedAllocation {
    QString schoolId;
    QString dormitoryId;
    QString studentId;
    QString studentName;
    QString className;
    int bedNumber = 0;

    friend bool operator==(const BedAllocation&, const BedAllocation&) = default;
};

struct SignOutRecord {
    QString id;
    QString schoolId;
    QString studentId;
    QString studentName;
    QString dormitoryId;
    QString dormitoryName;
    QString outAt; // YYYY-MM-DD HH:MM
    std::optional<QString> expectedBackAt;
    std::optional<QString> returnedAt; // absent while out
    QString reason;
    QString authorisedBy; // staff id
    QString authorisedByName;

    friend bool operator==(const SignOutRecord&, const SignOutRecord&) = default;
};

struct BoardingStore {
    // A reassignment of the matron or dorm master changes the dormitory's
    // own staffId, so it is kept with the dormitory like any other change.
    QList<Dormitory> dormitories;
    // Beds are physical: an allocation is a stored record that changes only
    // when its own boarder moves. The first allocation is computed once
    // (initialBedAllocations). Read allocations and sign-outs through
    // boardingStore(), which makes the demonstration ones on first use.
    mutable QList<BedAllocation> allocations;
    bool allocationsLoaded = false;
    // Student id -> dormitory id requested in memory.
    QHash<QString, QString> movePreferences;
    mutable QList<SignOutRecord> signOuts;
    // Numbers the sign-outs users record ("so-new-1", …); never reset, and
    // raised past every number a load brings.
    int signOutCounter = 0;
    // The demonstration beds and sign-outs need the whole student register,
    // so they are made on the first read rather than when switched on; a
    // load (allocationsLoaded) keeps them from being made at all.
    bool demonstrationEnabled = false;
    mutable bool demonstrationBuilt = false;
};

const RecordDescription<Dormitory>& describe(Tag<Dormitory>);
const RecordDescription<BedAllocation>& describe(Tag<BedAllocation>);
const RecordDescription<SignOutRecord>& describe(Tag<SignOutRecord>);

// Bootstrap steps 16 to 18.
BootstrapStep dormitoriesStep();
BootstrapStep bedAllocationsStep();
BootstrapStep signOutsStep();

} // namespace kitabora
