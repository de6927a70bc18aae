#pragma once

#include "core/finance/fees.h"
#include "core/finance/payments.h"
#include "core/school/reference.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// Receipts made in the client are numbered RCT-9001, RCT-9002, ... across
// every school, and promises prm-new-101, prm-new-102, ... The next number is
// read from the records that exist, never from a counter of the process, so
// a restart or a second bursar on the same ledger cannot reuse one.
struct ReceiptNumber {
    int number = 0;    // 9001
    QString receiptNo; // "RCT-9001"
    QString id;        // "pay-new-9001"
};
ReceiptNumber nextReceiptNo(const Stores& stores);
QString nextPromiseId(const Stores& stores); // "prm-new-101"

QList<Payment> paymentsFor(const Stores& stores, const QString& schoolId,
                           const std::optional<QString>& invoiceNo = std::nullopt);

// Receipts `amount` against the school's invoice `invoiceNo`: the receipt goes
// first in the store, the invoice's paid amount rises (never above what it
// bills) and its status becomes "paid" or "partial", the student's fee balance
// falls by what the invoice took, and open promises that this one receipt
// covers by their date are kept. Money beyond the invoice's balance stays on
// the receipt and becomes the student's credit (studentCredit). Nothing
// changes when the invoice is unknown or the amount is not above 0.
std::optional<Payment> recordPayment(Stores& stores, const QString& schoolId,
                                     const QString& invoiceNo, qint64 amount, const QString& method,
                                     const QString& reference, const QString& receivedBy);

QList<PaymentPromise> promisesFor(const Stores& stores, const QString& schoolId,
                                  const std::optional<QString>& studentId = std::nullopt);
// "kept", "broken" or "open" on the given day.
QString promiseState(const PaymentPromise& promise, const QString& date = kReferenceDate);
// "Promise open", "Promise kept", "Promise broken".
QString promiseStateLabel(const QString& state);
// Nothing when the amount is not above 0 or the promised date is empty.
std::optional<PaymentPromise> recordPromise(Stores& stores, const QString& schoolId,
                                            const QString& studentId, const QString& studentName,
                                            qint64 amount, const QString& promisedDate,
                                            const QString& recordedBy,
                                            const std::optional<QString>& note = std::nullopt);

// The student's credit: money received beyond what their invoices bill, kept
// when a receipt is larger than its invoice's balance and used up by the next
// invoice raised for them (raiseInvoice); never below 0.
qint64 studentCredit(const Stores& stores, const QString& schoolId, const QString& studentId);
QList<FeeCredit> creditsFor(const Stores& stores, const QString& schoolId,
                            const std::optional<QString>& studentId = std::nullopt);
// The part of an invoice's paid amount that came from credit rather than from
// receipts against it.
qint64 creditAppliedTo(const Stores& stores, const Invoice& invoice);
QString nextCreditId(const Stores& stores); // "crd-new-1"

struct StatementLine {
    QString date;
    QString label;
    std::optional<qint64> debit;  // billed
    std::optional<qint64> credit; // paid
    // Owed after this line; below 0 the student is in credit by that much.
    qint64 balance = 0;

    friend bool operator==(const StatementLine&, const StatementLine&) = default;
};

// Billing lines and receipts of one student, by date (billing before receipts
// on the same day), each with the running balance after it.
QList<StatementLine> studentStatement(const Stores& stores, const QString& schoolId,
                                      const QString& studentId);

} // namespace kitabora
