#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct BootstrapStep;
struct Stores;

struct Guardian {
    QString name;
    QString relationship; // "Father", "Mother", "Guardian", ...
    QString phone;
    std::optional<QString> email;

    friend bool operator==(const Guardian&, const Guardian&) = default;
};

struct Medical {
    std::optional<QString> bloodGroup;
    QStringList conditions;
    std::optional<QString> notes;

    friend bool operator==(const Medical&, const Medical&) = default;
};

struct Student {
    QString id;
    QString schoolId;
    QString admissionNo;
    QString name;
    QString gender; // "M" or "F"
    QString className;
    QString stream;      // links to a Stream by name within the school
    QString dateOfBirth; // "" when not recorded
    QString admissionDate;
    QString status; // "active", "suspended", "transferred" or "alumni"
    QString county;
    QList<Guardian> guardians; // the first is the main contact
    Medical medical;
    std::optional<QString> residence; // "boarder" or "day"
    double feeBalance = 0;

    friend bool operator==(const Student&, const Student&) = default;
};

struct TransferRecord {
    QString id;
    QString schoolId;
    QString studentId;
    QString studentName;
    QString date;
    QString direction; // "in" or "out"
    QString school;    // the other school's name
    QString reason;

    friend bool operator==(const TransferRecord&, const TransferRecord&) = default;
};

struct AdmissionInput {
    QString schoolId;
    QString name;
    QString admissionNo;
    QString gender;
    QString className;
    QString stream;
    QString guardianName;
    QString guardianPhone;
    QString guardianRelationship;
};

QList<Student> demonstrationStudents();
QList<TransferRecord> demonstrationTransfers();

struct StudentStore {
    QList<Student> base;
    // Built on the first read of the register while synthesiserEnabled
    // is on; a bootstrap load empties it for good (the switch off,
    // syntheticBuilt on).
    mutable QList<Student> synthetic;
    mutable bool syntheticBuilt = false;
    // Fill the demonstration schools' streams with synthetic students.
    bool synthesiserEnabled = false;
    QList<TransferRecord> transfers;
    int admissionCounter = 0;
};

// The register: base list then synthetic list.
QList<Student> allStudents(const Stores& stores);
QList<Student> studentsOf(const Stores& stores, const QString& schoolId);
// Active students of the stream, sorted by name; equal names keep register order.
QList<Student> streamRoster(const Stores& stores, const QString& schoolId,
                            const QString& streamName);
std::optional<Student> studentById(const Stores& stores, const QString& schoolId,
                                   const QString& studentId);
QList<TransferRecord> transfersOf(const Stores& stores, const QString& schoolId);

Student admitStudent(Stores& stores, const AdmissionInput& input);
// Balance never drops below 0; an unknown student changes nothing.
void adjustFeeBalance(Stores& stores, const QString& schoolId, const QString& studentId,
                      double amount);

// The synthetic students the demonstration register adds to fill each stream.
QList<Student> synthesiseStudents(const Stores& stores);

const RecordDescription<Guardian>& describe(Tag<Guardian>);
const RecordDescription<Medical>& describe(Tag<Medical>);
const RecordDescription<Student>& describe(Tag<Student>);
const RecordDescription<TransferRecord>& describe(Tag<TransferRecord>);

// Bootstrap steps 4 (students) and 7 (transfers).
BootstrapStep studentsStep();
BootstrapStep transfersStep();

} // namespace kitabora
