#pragma once

#include "core/finance/expenses.h"
#include "core/finance/fees.h"
#include "core/finance/mpesa.h"
#include "core/finance/payments.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kitabora {

struct Stores;
struct Student;

// Building blocks shared by the finance synthesiser and the demonstration
// ledger; nothing outside core/finance uses them.

// A record number: prefix and a zero-padded counter ("INV-2026-0412").
struct NumberForm {
    QString prefix;
    int first = 1;
    int width = 4;
    QString format(int index) const; // the index-th number, counted from 0
};

struct BillingPlan {
    QString schoolId;
    NumberForm invoiceNos;
    NumberForm receiptNos;
    QString receivedBy;
    // Balances some students are left owing, taken off their latest invoices first.
    QHash<QString, qint64> targets;
};

struct Billing {
    QList<FeeStructure> structures;
    QList<Invoice> invoices; // store order: by term, then register order
    QList<Payment> payments; // store order: latest first
    int currentTerm = 0;
};

Billing billSchool(const Stores& stores, const BillingPlan& plan, QSet<QString>& usedCodes);

// Ten upper-case letters and digits; never one of `used`, which it joins.
QString paybillCode(const QString& key, QSet<QString>& used);
qint64 roundDownTo(qint64 amount, qint64 step);
QString staffNameWithRole(const Stores& stores, const QString& schoolId, const QString& role,
                          const QString& fallback);

// Feed lines already reconciled with receipts of the billing.
QList<MpesaTransaction> matchedFeed(const Stores& stores, const Billing& billing, int count,
                                    int firstNo);
// Promises kept by receipts of the billing.
QList<PaymentPromise> keptPromises(const Billing& billing, int count, const QString& recordedBy,
                                   int firstNo);

// Replaces the school's records of every finance kind with the given ones
// (other schools' records stay where they are) and sets the fee balance of
// every student of the school to what their invoices leave outstanding.
struct SchoolFinance {
    Billing billing;
    QList<PaymentPromise> promises;
    QList<Expense> expenses;
    QList<Scholarship> scholarships;
    QList<MpesaTransaction> transactions;
};
void installSchoolFinance(Stores& stores, const QString& schoolId, const SchoolFinance& finance);

} // namespace kitabora
