#pragma once

#include "core/finance/fees.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;
struct Student;

// One term's billed ("expected") and received ("collected") totals.
struct TermFigures {
    int term = 0;
    int year = 0;
    qint64 expected = 0;
    qint64 collected = 0;
    double rate = 0; // collected over expected in percent, one decimal

    friend bool operator==(const TermFigures&, const TermFigures&) = default;
};

struct TermCollection {
    TermFigures current;
    std::optional<TermFigures> previous; // from the collection history

    friend bool operator==(const TermCollection&, const TermCollection&) = default;
};

// A past term's figures kept in the client's fixed history table.
struct CollectionHistoryRow {
    QString schoolId;
    int term = 0;
    int year = 0;
    qint64 expected = 0;
    qint64 collected = 0;
};

struct BoardingCharge {
    bool known = false;
    qint64 amount = 0;
    QString reason; // "no-fee-structure" when not known

    friend bool operator==(const BoardingCharge&, const BoardingCharge&) = default;
};

// The four figures on top of the Finance screen, computed in one pass.
struct FinanceFigures {
    qint64 collected = 0; // "Collected This Term": paid over every invoice of the school
    double collectionRate = 0;
    qint64 outstanding = 0;
    qint64 expenses = 0; // every expense, whatever its status

    friend bool operator==(const FinanceFigures&, const FinanceFigures&) = default;
};

QList<FeeStructure> feeStructuresFor(const Stores& stores, const QString& schoolId);
QList<Invoice> invoicesFor(const Stores& stores, const QString& schoolId);

qint64 invoiceBalance(const Invoice& invoice);           // amount − paid
qint64 feeStructureTotal(const FeeStructure& structure); // every item, boarder-only ones included
// "Paid", "Partial", "Pending", "Overdue"; anything else unchanged.
QString invoiceStatusLabel(const QString& status);

double collectionRate(const Stores& stores, const QString& schoolId);
qint64 outstandingTotal(const Stores& stores, const QString& schoolId);
qint64 collectedTotal(const Stores& stores, const QString& schoolId);
FinanceFigures financeFigures(const Stores& stores, const QString& schoolId);

QList<CollectionHistoryRow> collectionHistory();
TermCollection termCollection(const Stores& stores, const QString& schoolId, int term, int year);

BoardingCharge boardingChargeFor(const Stores& stores, const QString& schoolId,
                                 const QString& className, int term, int year);
// "boarder" or "day": always "day" when the school has boarding switched off.
QString effectiveResidence(const Stores& stores, const Student& student);

// The next free invoice number of the school in the form its invoices already
// use: the prefix of its highest-numbered invoice and that number + 1, as wide
// as before ("INV-2026-0462" -> "INV-2026-0463"); "INV-" + the current year +
// "-0001" for a school without invoices.
QString nextInvoiceNo(const Stores& stores, const QString& schoolId);

// Bills a student: the invoice goes first in the store and raises the
// student's fee balance by what it leaves outstanding. Credit the student
// holds from an earlier overpayment is applied to it at once, so the invoice
// may start "partial" or "paid" (its given `paid` is ignored; an empty status
// becomes "pending" and an empty id "inv-new-" + its number). Refused (nothing changes) when the
// amount is not above 0, the student is not in the school's register, the number is empty or
// already used in the school, or the record id is taken.
std::optional<Invoice> raiseInvoice(Stores& stores, const Invoice& invoice);

} // namespace kitabora
