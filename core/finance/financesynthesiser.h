#pragma once

#include <QString>

namespace kitabora {

struct Stores;

// How much of the paybill feed a synthesised school gets.
struct FinanceShape {
    int unmatchedTransactions = 24; // the match queue
    int matchedTransactions = 12;   // already reconciled feed lines
};

// Gives one school a full, believable ledger derived from hashText of record
// ids, so every call builds the same books: termly fee structures per class
// for the terms of the year so far, an invoice per active or suspended
// student per term, receipts by M-Pesa, bank, cash and cheque leaving a
// spread of paid, part-paid and overdue invoices, promises to pay, expenses,
// scholarships and a paybill feed. The school's earlier finance records are
// replaced, other schools' are kept, and every student's fee balance is set
// to what their invoices leave outstanding.
void synthesiseFinance(Stores& stores, const QString& schoolId, const FinanceShape& shape = {});

// The finance of the two demonstration schools ("sch-nhh", "sch-mpa"): the
// synthesised ledger, shaped so that the hand-written students keep their
// fee balances, with hand-written promises, expenses, scholarships and the
// fifteen-line paybill feed.
void addDemonstrationFinance(Stores& stores);

} // namespace kitabora
