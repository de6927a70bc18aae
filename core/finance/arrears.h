#pragma once

#include "core/finance/fees.h"
#include "core/school/reference.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;
struct SchoolSettings;

// One line per student with outstanding invoices.
struct ArrearsLine {
    QString studentId;
    QString studentName;
    QString admissionNo;
    QString className;
    QString stream;
    QString guardianName;    // the first guardian's; "—" without one
    QString guardianPhone;   // "—" without a guardian
    QList<Invoice> invoices; // outstanding, earliest due date first
    qint64 balance = 0;
    QString oldestDueDate;
    int daysOverdue = 0;
    QString bucket; // "0-30", "31-60", "61-90" or "90+"
    bool examFlagged = false;
    std::optional<QString> promise; // "broken", "open" or "kept"; none without promises

    friend bool operator==(const ArrearsLine&, const ArrearsLine&) = default;
};

struct ClassArrears {
    QString className;
    int students = 0;
    qint64 total = 0;

    friend bool operator==(const ClassArrears&, const ClassArrears&) = default;
};

struct ArrearsSummary {
    int term = 0;
    int year = 0;
    QString termLabel; // "Term 2, 2026"
    qint64 expected = 0;
    qint64 collected = 0;
    double rate = 0;
    std::optional<double> previousRate;
    std::optional<QString> previousTermLabel;
    std::optional<double> trend; // rate − previous rate in points, one decimal
    qint64 arrearsTotal = 0;
    int studentsInArrears = 0;
    int brokenPromises = 0;

    friend bool operator==(const ArrearsSummary&, const ArrearsSummary&) = default;
};

// The age buckets in display order.
QStringList ageBuckets();
QString ageBucket(int days);
// Whole days between the date parts (first ten characters) of two texts;
// never below 0, and 0 when either is not a date.
int dayCount(QStringView from, QStringView to);
int invoiceAge(const Invoice& invoice, const QString& today = kReferenceDate);
// Clearance on and the balance at or above its threshold.
bool examFlagged(const SchoolSettings& settings, qint64 balance);

// Sorted by balance, largest first; equal balances in the order the
// students' first outstanding invoices appear.
QList<ArrearsLine> arrearsList(const Stores& stores, const QString& schoolId);
// Per class name, largest total first.
QList<ClassArrears> arrearsByClass(const QList<ArrearsLine>& lines);
QList<ClassArrears> arrearsByClass(const Stores& stores, const QString& schoolId);
ArrearsSummary arrearsSummary(const QList<ArrearsLine>& lines, const Stores& stores,
                              const QString& schoolId);
ArrearsSummary arrearsSummary(const Stores& stores, const QString& schoolId);

} // namespace kitabora
