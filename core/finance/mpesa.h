#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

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
    QString timestamp; // YYYY-MM-DD HH:MM
    QString status; // "unmatched" or "matched"
    std::optional<QList<MpesaAllocation>> matchedTo; // present once matched
    std::optional<QString> matchedBy;
    std::optional<QString> matchedAt;

    friend bool operator==(const MpesaTransaction&, const MpesaTransaction&) = default;
};

struct MpesaStore {
    QList<MpesaTransaction> transactions;
};

MpesaAllocation mpesaAllocationFromJson(const QJsonObject& o);
MpesaTransaction mpesaTransactionFromJson(const QJsonObject& o);
QJsonObject toJson(const MpesaAllocation& r);
QJsonObject toJson(const MpesaTransaction& r);

} // namespace kitabora
