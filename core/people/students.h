#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;

struct Guardian {
    QString name;
    QString relationship; // "Father", "Mother", "Guardian", ...
    QString phone;
    std::optional<QString> email;
};

struct Medical {
    std::optional<QString> bloodGroup;
    QStringList conditions;
    std::optional<QString> notes;
};

struct Student {
    QString id;
    QString schoolId;
    QString admissionNo;
    QString name;
    QString gender; // "M" or "F"
    QString className;
    QString stream; // links to a Stream by name within the school
    QString dateOfBirth; // "" when not recorded
    QString admissionDate;
    QString status; // "active", "suspended", "transferred" or "alumni"
    QString county;
    QList<Guardian> guardians; // the first is the main contact
    Medical medical;
    std::optional<QString> residence; // "boarder" or "day"
    double feeBalance = 0;
};

struct TransferRecord {
    QString id;
    QString schoolId;
    QString studentId;
    QString studentName;
    QString date;
    QString direction; // "in" or "out"
    QString school; // the other school's name
    QString reason;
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
    QList<Student> base = demonstrationStudents();
    // Built on the first read of the register; a bootstrap load empties it
    // for good (synthesiserEnabled off, syntheticBuilt on).
    mutable QList<Student> synthetic;
    mutable bool syntheticBuilt = false;
    bool synthesiserEnabled = true;
    QList<TransferRecord> transfers = demonstrationTransfers();
    int admissionCounter = 0;
};

// The register: base list then synthetic list.
QList<Student> allStudents(const Stores& stores);
QList<Student> studentsOf(const Stores& stores, const QString& schoolId);
// Active students of the stream, sorted by name; equal names keep register order.
QList<Student> streamRoster(const Stores& stores, const QString& schoolId, const QString& streamName);
std::optional<Student> studentById(const Stores& stores, const QString& schoolId, const QString& studentId);
QList<TransferRecord> transfersOf(const Stores& stores, const QString& schoolId);

Student admitStudent(Stores& stores, const AdmissionInput& input);
// Balance never drops below 0; an unknown student changes nothing.
void adjustFeeBalance(Stores& stores, const QString& schoolId, const QString& studentId, double amount);

// The synthetic students the demonstration register adds to fill each stream.
QList<Student> synthesiseStudents(const Stores& stores);

Guardian guardianFromJson(const QJsonObject& o);
Medical medicalFromJson(const QJsonObject& o);
Student studentFromJson(const QJsonObject& o);
TransferRecord transferRecordFromJson(const QJsonObject& o);
QJsonObject toJson(const Guardian& r);
QJsonObject toJson(const Medical& r);
QJsonObject toJson(const Student& r);
QJsonObject toJson(const TransferRecord& r);

} // namespace kitabora
