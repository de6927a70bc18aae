#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct BootstrapStep;

// The share of one paybill transaction given to one student.
struct MpesaAllocation {
    QString studentId;
    QString studentName;
    qint64 amount = 0;
    QStringList receiptNos; // one per invoice paid

    friend bool operator==(const MpesaAllocation&, const MpesaAllocation&) = default;
};

struct MpesaTransaction {
    QString id;
    QString schoolId;
    QString transactionId; // the paybill code, also the receipt reference
    QString phone;
    QString payerName;
    qint64 amount = 0;
    QString accountNumber;
    QString timestamp;                               // YYYY-MM-DD HH:MM
    QString status;                                  // "unmatched" or "matched"
    std::optional<QList<MpesaAllocation>> matchedTo; // present once matched
    std::optional<QString> matchedBy;
    std::optional<QString> matchedAt;

    friend bool operator==(const MpesaTransaction&, const MpesaTransaction&) = default;
};

struct MpesaStore {
    QList<MpesaTransaction> transactions;
};

// A receipt number written against one allocation, as the wire lists them.
struct MpesaAllocationReceipt {
    QString allocationId;
    QString receiptNo;
};

const RecordDescription<MpesaAllocationReceipt>& describe(Tag<MpesaAllocationReceipt>);
const RecordDescription<MpesaAllocation>& describe(Tag<MpesaAllocation>);
const RecordDescription<MpesaTransaction>& describe(Tag<MpesaTransaction>);

// Bootstrap step 23.
BootstrapStep mpesaStep();

} // namespace kitabora
