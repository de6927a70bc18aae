#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;

struct Payment {
    QString id;
    QString schoolId;
    QString receiptNo;
    QString invoiceNo;
    QString studentName;
    qint64 amount = 0;
    QString method;    // "M-Pesa", "Bank Transfer", "Cash" or "Cheque"
    QString reference; // "—" when none was given
    QString date;
    QString receivedBy;

    friend bool operator==(const Payment&, const Payment&) = default;
};

struct PaymentPromise {
    QString id;
    QString schoolId;
    QString studentId;
    QString studentName;
    qint64 amount = 0;
    QString promisedDate;
    QString madeOn;
    QString recordedBy;
    QString status; // stored status: "open" or "kept"
    std::optional<QString> note;
    std::optional<QString> keptOn;

    friend bool operator==(const PaymentPromise&, const PaymentPromise&) = default;
};

// A movement of a student's credit: money received beyond what an invoice
// bills is kept (a positive amount, naming the receipt and the invoice it
// overpaid) until a later invoice uses it (a negative amount naming that
// invoice). A student's credit is the sum of their entries.
struct FeeCredit {
    QString id;
    QString schoolId;
    QString studentId;
    QString studentName;
    qint64 amount = 0;
    QString date;
    QString invoiceNo;
    std::optional<QString> receiptNo; // present on money kept from a receipt

    friend bool operator==(const FeeCredit&, const FeeCredit&) = default;
};

// Records made in the client go first.
struct PaymentStore {
    QList<Payment> payments;
    QList<PaymentPromise> promises;
    QList<FeeCredit> credits;
    // The highest receipt number handed out anywhere these stores cannot
    // see (other schools' books held elsewhere): the next receipt is above
    // it as well as above every receipt in the stores. The school service
    // keeps it across all schools, so no two schools share a number.
    int receiptCounter = 9000;
    int promiseCounter = 100;
};

const RecordDescription<Payment>& describe(Tag<Payment>);
const RecordDescription<PaymentPromise>& describe(Tag<PaymentPromise>);
const RecordDescription<FeeCredit>& describe(Tag<FeeCredit>);

// Bootstrap step 23.
BootstrapStep paymentsStep();
BootstrapStep paymentPromisesStep();
BootstrapStep feeCreditsStep();

} // namespace kitabora
