/*
 * Answers questions about a school's spending from the shared stores and turns stored words into
 * display text. The list functions return lists by value, so editing a result leaves the stores as
 * they were.
 */
#include "core/finance/spending.h"

#include "core/store/stores.h"
#include "core/util/records.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QList<Expense> expensesFor(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.expenses.expenses, schoolId);
}

QList<Scholarship> scholarshipsFor(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.expenses.scholarships, schoolId);
}

// Adds up in one pass without building the school's list first; a school with no expenses gets 0.
qint64 expenseTotal(const Stores& stores, const QString& schoolId) {
    qint64 total = 0;
    for (const Expense& e : stores.expenses.expenses)
        if (e.schoolId == schoolId)
            total += e.amount;
    return total;
}

QString expenseStatusLabel(const QString& status) {
    if (status == u"paid")
        return u"Paid"_s;
    if (status == u"approved")
        return u"Approved"_s;
    if (status == u"pending-approval")
        return u"Pending Approval"_s;
    return status;
}

// Only the first character changes: "on-leave" becomes "On-leave".
QString capitalised(const QString& word) {
    if (word.isEmpty())
        return word;
    return word.left(1).toUpper() + word.mid(1);
}

} // namespace kitabora
