#pragma once

#include "core/finance/fees.h"
#include "core/finance/payments.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// One school's invoices and promises indexed for a run of receipts, so that
// matching a long M-Pesa queue looks each record up instead of scanning the
// stores per receipt. Positions stay valid while the run only receipts:
// invoices and promises change in place, and receipts and credits go first
// in their own lists, which hold no index here. Build a new one after
// anything adds or removes invoices or promises.
class SchoolLedger {
public:
    SchoolLedger(Stores& stores, const QString& schoolId);

    const QString& schoolId() const { return m_schoolId; }
    Invoice* invoiceByNo(const QString& invoiceNo);
    // The student's invoices with a balance above 0, earliest due date first
    // (equal dates in store order).
    QList<Invoice*> outstandingInvoicesOf(const QString& studentId);
    qint64 outstandingOf(const QString& studentId) const;

    // recordPayment's steps against the indexed records.
    std::optional<Payment> receipt(const QString& invoiceNo, qint64 amount, const QString& method,
                                   const QString& reference, const QString& receivedBy);

private:
    Stores& m_stores;
    const QString m_schoolId;
    QHash<QString, qsizetype> m_invoiceByNo;
    QHash<QString, QList<qsizetype>> m_invoicesByStudent; // store order
    QHash<QString, QList<qsizetype>> m_promisesByStudent;
    std::optional<int> m_nextReceipt; // read from the stores on the first receipt
};

} // namespace kitabora
