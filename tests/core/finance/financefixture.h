#pragma once

#include "core/finance/invoicing.h"
#include "core/store/stores.h"

#include <QString>

namespace kitabora::fixture {

inline const QString kNhh = QStringLiteral("sch-nhh");
inline const QString kMpa = QStringLiteral("sch-mpa");

// The demonstration register and structure without any finance records, so
// a test lays out exactly the ledger it is about.
inline void clearFinance(Stores& stores) {
    stores.fees = {};
    stores.payments = {};
    stores.expenses = {};
    stores.mpesa = {};
}

// Sets a student's running balance to `amount`.
inline void setBalance(Stores& stores, const QString& schoolId, const QString& studentId,
                       qint64 amount) {
    const std::optional<Student> s = studentById(stores, schoolId, studentId);
    adjustFeeBalance(stores, schoolId, studentId, double(amount) - (s ? s->feeBalance : 0));
}

inline double balanceOf(const Stores& stores, const QString& schoolId, const QString& studentId) {
    const std::optional<Student> s = studentById(stores, schoolId, studentId);
    return s ? s->feeBalance : -1;
}

// An invoice of the student's, appended in store order.
inline Invoice& addInvoice(Stores& stores, const QString& schoolId, const QString& invoiceNo,
                           const QString& studentId, qint64 amount, qint64 paid,
                           const QString& status, const QString& dueDate, int term = 2,
                           int year = 2026) {
    const std::optional<Student> s = studentById(stores, schoolId, studentId);
    Invoice inv;
    inv.id = QStringLiteral("inv-") + invoiceNo;
    inv.schoolId = schoolId;
    inv.invoiceNo = invoiceNo;
    inv.studentId = studentId;
    inv.studentName = s ? s->name : QStringLiteral("Unknown");
    inv.className = s ? s->className : QString();
    inv.term = term;
    inv.year = year;
    inv.amount = amount;
    inv.paid = paid;
    inv.status = status;
    inv.dueDate = dueDate;
    stores.fees.invoices.append(inv);
    return stores.fees.invoices.last();
}

} // namespace kitabora::fixture
