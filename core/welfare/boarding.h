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
    QList<Dormitory> dormitories;
    // Dormitory id -> staff id, changed in memory; overrides the stored staffId.
    QHash<QString, QString> staffReassignments;
    // Until a load brings allocations, they are computed from the register.
    QList<BedAllocation> allocations;
    bool allocationsLoaded = false;
    // Student id -> dormitory id requested in memory.
    QHash<QString, QString> movePreferences;
    QList<SignOutRecord> signOuts;
};

const RecordDescription<Dormitory>& describe(Tag<Dormitory>);
const RecordDescription<BedAllocation>& describe(Tag<BedAllocation>);
const RecordDescription<SignOutRecord>& describe(Tag<SignOutRecord>);

// Bootstrap steps 16 to 18.
BootstrapStep dormitoriesStep();
BootstrapStep bedAllocationsStep();
BootstrapStep signOutsStep();

} // namespace kitabora
