#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;
struct Student;

// One guardian to message about one student.
struct SmsAddressee {
    QString studentId;
    QString studentName;
    QString admissionNo;
    QString className;
    QString guardianName; // "Parent" when the student has no guardian there
    QString phone;        // as stored; empty when there is no guardian
    qint64 balance = 0;   // the student's running fee balance, in cents

    friend bool operator==(const SmsAddressee&, const SmsAddressee&) = default;
};

enum class SmsGroupKind { School, Class, Stream, Arrears, Student, Students };

// What a send is addressed to.
struct SmsGroup {
    SmsGroupKind kind = SmsGroupKind::School;
    QString name;              // class or stream name
    qint64 thresholdCents = 0; // arrears at or above this
    QString studentId;         // Student
    QStringList studentIds;    // Students
    QString label;             // Students: the ready-made label

    static SmsGroup school() { return {}; }
    static SmsGroup ofClass(const QString& className) {
        return {SmsGroupKind::Class, className, 0, {}, {}, {}};
    }
    static SmsGroup ofStream(const QString& streamName) {
        return {SmsGroupKind::Stream, streamName, 0, {}, {}, {}};
    }
    static SmsGroup arrears(qint64 thresholdCents) {
        return {SmsGroupKind::Arrears, {}, thresholdCents, {}, {}, {}};
    }
    static SmsGroup guardiansOf(const QString& studentId) {
        return {SmsGroupKind::Student, {}, 0, studentId, {}, {}};
    }
    static SmsGroup students(const QStringList& ids, const QString& label) {
        return {SmsGroupKind::Students, {}, 0, {}, ids, label};
    }

    friend bool operator==(const SmsGroup&, const SmsGroup&) = default;
};

// The names of the group kinds on the wire: "school", "class", "stream",
// "arrears", "student", "students".
QString smsGroupKindName(SmsGroupKind kind);
std::optional<SmsGroupKind> smsGroupKindNamed(QStringView name);
// The group as a write carries it: {kind, name, thresholdKES, studentId,
// studentIds, label}, with only the members its kind uses.
QJsonObject smsGroupJson(const SmsGroup& group);

// The guardian at guardianPosition (default the first) of the student.
SmsAddressee recipientFor(const Student& student, qsizetype guardianPosition = 0);

// In the register's order; one per student except for a single student's
// guardians, who are each messaged.
QList<SmsAddressee> groupRecipients(const Stores& stores, const QString& schoolId,
                                    const SmsGroup& group);

// "Whole school", "Form 3 parents", "4 North parents", "Arrears above KES
// 10,000", "Guardians of Amani Njoroge", or the group's own label.
QString groupLabel(const Stores& stores, const QString& schoolId, const SmsGroup& group);

// The label the fee reminders of the Arrears tab carry:
// "Fee arrears — 3 selected students".
QString feeReminderLabel(int selectedCount);

// Student id -> arrears balance in cents: the sum of the balances of the
// student's outstanding invoices, for the school's registered students only.
QHash<QString, qint64> smsArrearsBalances(const Stores& stores, const QString& schoolId);

} // namespace kitabora
