#pragma once

#include "core/finance/expenses.h"

#include <QList>
#include <QString>

namespace kitabora {

struct Stores;

QList<Expense> expensesFor(const Stores& stores, const QString& schoolId);
QList<Scholarship> scholarshipsFor(const Stores& stores, const QString& schoolId);
// Every expense of the school, whatever its status.
qint64 expenseTotal(const Stores& stores, const QString& schoolId);

// "Paid", "Approved", "Pending Approval"; anything else unchanged.
QString expenseStatusLabel(const QString& status);
// The first letter in upper case: "bursary" -> "Bursary", "active" -> "Active".
QString capitalised(const QString& word);

} // namespace kitabora
