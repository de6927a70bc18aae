/*
 * Declares the expense and scholarship records, the store that holds them, and the hooks that
 * describe and load them. The schema code picks a record's description by its Tag type and reaches
 * the lists through member pointers.
 */
#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>

namespace kitabora {

struct BootstrapStep;

struct Expense {
    QString id;
    QString schoolId;
    QString date;
    QString category;
    QString description;
    qint64 amount = 0;
    QString approvedBy; // "—" while not approved
    QString status;     // "paid", "approved" or "pending-approval"

    // Defaulted, so a field added later takes part in the comparison without a change here.
    friend bool operator==(const Expense&, const Expense&) = default;
};

struct Scholarship {
    QString id;
    QString schoolId;
    QString name;
    QString sponsor;
    QString studentName;
    QString className;
    QString type;      // "scholarship", "bursary" or "discount"
    qint64 amount = 0; // per term
    int term = 0;
    QString status; // "active" or "ended"

    friend bool operator==(const Scholarship&, const Scholarship&) = default;
};

// The bootstrap steps name these members by pointer; renaming one means changing its step too.
struct ExpenseStore {
    QList<Expense> expenses;
    QList<Scholarship> scholarships;
};

const RecordDescription<Expense>& describe(Tag<Expense>);
const RecordDescription<Scholarship>& describe(Tag<Scholarship>);

// Bootstrap step 23.
BootstrapStep expensesStep();
BootstrapStep scholarshipsStep();

} // namespace kitabora
