#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;

struct FeeItem {
    QString name;
    qint64 amount = 0;
    std::optional<QString> appliesTo; // absent: every student; "boarder": boarders only

    friend bool operator==(const FeeItem&, const FeeItem&) = default;
};

// One class's fees for one term.
struct FeeStructure {
    QString id;
    QString schoolId;
    QString className; // empty when the class is unknown
    int term = 0;
    int year = 0;
    QList<FeeItem> items; // in the order the service sent them

    friend bool operator==(const FeeStructure&, const FeeStructure&) = default;
};

struct Invoice {
    QString id;
    QString schoolId;
    QString invoiceNo; // unique within a school; the payment key
    QString studentId;
    QString studentName;
    QString className;
    int term = 0;
    int year = 0;
    qint64 amount = 0;
    qint64 paid = 0;
    QString status; // "paid", "partial", "pending" or "overdue"
    QString dueDate;

    friend bool operator==(const Invoice&, const Invoice&) = default;
};

struct FeeStore {
    QList<FeeStructure> structures;
    QList<Invoice> invoices;
};

const RecordDescription<FeeItem>& describe(Tag<FeeItem>);
const RecordDescription<FeeStructure>& describe(Tag<FeeStructure>);
const RecordDescription<Invoice>& describe(Tag<Invoice>);

// Bootstrap step 23.
BootstrapStep feeStructuresStep();
BootstrapStep invoicesStep();

} // namespace kitabora
