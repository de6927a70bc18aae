/*
 * Maps expenses and scholarships to their tables and supplies the bootstrap step for each. A
 * column row ties together a table column, a JSON key, a value type and the struct member, so one
 * description serves both forms of the record.
 */
#include "core/finance/expenses.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<Expense>& describe(Tag<Expense>) {
    using R = Expense;
    // The table calls the amount amount_kes and the approver approved_by_name, while JSON uses
    // amount and approvedBy. The JSON keys have to agree with those in toJson and expenseFromJson.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"date", "date", Text, &R::date},
        {"category", "category", Text, &R::category},
        {"description", "description", Text, &R::description},
        {"amount_kes", "amount", Money, &R::amount},
        {"approved_by_name", "approvedBy", Text, &R::approvedBy},
        {"status", "status", Text, &R::status},
    };
    // Static storage keeps the returned reference valid after the function ends.
    static constexpr RecordDescription<R> description{.table = "expenses"_L1, .columns = columns};
    return description;
}

const RecordDescription<Scholarship>& describe(Tag<Scholarship>) {
    using R = Scholarship;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"sponsor", "sponsor", Text, &R::sponsor},
        {"student_name", "studentName", Text, &R::studentName},
        {"class_name", "className", Text, &R::className},
        {"type", "type", Text, &R::type},
        {"amount_kes", "amount", Money, &R::amount},
        {"term", "term", Integer, &R::term},
        {"status", "status", Text, &R::status},
    };
    static constexpr RecordDescription<R> description{.table = "scholarships"_L1,
                                                      .columns = columns};
    return description;
}

// The two member pointers form a path from Stores to the list, here stores.expenses.expenses; the
// element type, Expense, leads to the description above.
BootstrapStep expensesStep() {
    return tableStep<&Stores::expenses, &ExpenseStore::expenses>();
}

BootstrapStep scholarshipsStep() {
    return tableStep<&Stores::expenses, &ExpenseStore::scholarships>();
}

} // namespace kitabora
