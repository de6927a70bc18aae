/*
 * Answers questions about a school's fees by scanning the store on each call, and raises new
 * invoices. The totals are worked out afresh from the invoices and expenses, so nothing has to be
 * kept in step when a payment arrives. raiseInvoice is the one function here that changes the
 * store: it spends the student's credit, files the invoice and raises the fee balance together. It
 * relies on the ledger for the credit held and for the next credit id.
 */
#include "core/finance/invoicing.h"

#include "core/finance/ledger.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/money.h"
#include "core/util/records.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QList<FeeStructure> feeStructuresFor(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.fees.structures, schoolId);
}

QList<Invoice> invoicesFor(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.fees.invoices, schoolId);
}

// Goes below zero if more is stored as paid than was billed. debtorsOf and
// SchoolLedger::outstandingOf count such a balance as zero, while financeFigures adds it as it
// stands.
qint64 invoiceBalance(const Invoice& invoice) {
    return invoice.amount - invoice.paid;
}

qint64 feeStructureTotal(const FeeStructure& structure) {
    qint64 total = 0;
    for (const FeeItem& item : structure.items)
        total += item.amount;
    return total;
}

QString invoiceStatusLabel(const QString& status) {
    if (status == u"paid")
        return u"Paid"_s;
    if (status == u"partial")
        return u"Partial"_s;
    if (status == u"pending")
        return u"Pending"_s;
    if (status == u"overdue")
        return u"Overdue"_s;
    return status;
}

FinanceFigures financeFigures(const Stores& stores, const QString& schoolId) {
    FinanceFigures f;
    qint64 billed = 0;
    for (const Invoice& inv : stores.fees.invoices) {
        if (inv.schoolId != schoolId)
            continue;
        billed += inv.amount;
        f.collected += inv.paid;
        f.outstanding += invoiceBalance(inv);
    }
    // The rate needs the amount billed, which is not part of the result: 45,000 collected of
    // 60,000 billed is 75 percent.
    f.collectionRate = percentOneDecimal(f.collected, billed);
    for (const Expense& e : stores.expenses.expenses)
        if (e.schoolId == schoolId)
            f.expenses += e.amount;
    return f;
}

// This and the two functions below each run the full pass, so code that needs several figures
// should call financeFigures once.
double collectionRate(const Stores& stores, const QString& schoolId) {
    return financeFigures(stores, schoolId).collectionRate;
}

qint64 outstandingTotal(const Stores& stores, const QString& schoolId) {
    return financeFigures(stores, schoolId).outstanding;
}

qint64 collectedTotal(const Stores& stores, const QString& schoolId) {
    return financeFigures(stores, schoolId).collected;
}

QList<CollectionHistoryRow> collectionHistory() {
    return {
        {u"sch-nhh"_s, 1, 2026, 291'000, 262'400},
        {u"sch-mpa"_s, 1, 2026, 68'000, 63'500},
    };
}

// The current figures come from the store's invoices, the previous ones from the fixed history
// table, even if the store also holds invoices of earlier terms.
TermCollection termCollection(const Stores& stores, const QString& schoolId, int term, int year) {
    TermCollection out;
    out.current.term = term;
    out.current.year = year;
    for (const Invoice& inv : stores.fees.invoices) {
        if (inv.schoolId != schoolId || inv.term != term || inv.year != year)
            continue;
        out.current.expected += inv.amount;
        out.current.collected += inv.paid;
    }
    out.current.rate = percentOneDecimal(out.current.collected, out.current.expected);

    // The year decides before the term, so term 3 of 2025 is earlier than term 1 of 2026.
    const auto earlier = [](int t1, int y1, int t2, int y2) {
        return y1 < y2 || (y1 == y2 && t1 < t2);
    };
    for (const CollectionHistoryRow& row : collectionHistory()) {
        if (row.schoolId != schoolId || !earlier(row.term, row.year, term, year))
            continue;
        // Keeps the latest row before the term asked for, so the table needs no order. Asking for
        // term 2 of 2026 finds a term 1 row; asking for term 1 leaves previous unset.
        if (out.previous && !earlier(out.previous->term, out.previous->year, row.term, row.year))
            continue;
        out.previous = TermFigures{row.term, row.year, row.expected, row.collected,
                                   percentOneDecimal(row.collected, row.expected)};
    }
    return out;
}

BoardingCharge boardingChargeFor(const Stores& stores, const QString& schoolId,
                                 const QString& className, int term, int year) {
    // With boarding switched off the charge is known to be zero, which callers can tell apart from
    // a charge that is not known.
    if (!schoolSettings(stores, schoolId).boardingEnabled)
        return {true, 0, {}};
    // The first structure for this class and term decides. One without boarder items still gives a
    // known charge of 0.
    for (const FeeStructure& f : stores.fees.structures) {
        if (f.schoolId != schoolId || f.className != className || f.term != term || f.year != year)
            continue;
        qint64 amount = 0;
        for (const FeeItem& item : f.items)
            if (item.appliesTo == u"boarder")
                amount += item.amount;
        return {true, amount, {}};
    }
    return {false, 0, u"no-fee-structure"_s};
}

QString effectiveResidence(const Stores& stores, const Student& student) {
    if (schoolSettings(stores, student.schoolId).boardingEnabled && student.residence == u"boarder")
        return u"boarder"_s;
    // Any residence other than "boarder", an empty one included, counts as day.
    return u"day"_s;
}

QString nextInvoiceNo(const Stores& stores, const QString& schoolId) {
    QString bestPrefix;
    qint64 best = -1;
    qsizetype width = 4;
    for (const Invoice& inv : stores.fees.invoices) {
        if (inv.schoolId != schoolId)
            continue;
        const QString& no = inv.invoiceNo;
        qsizetype start = no.size();
        // Walks back over the trailing digits only, so "INV-2026-0462" splits into "INV-2026-" and
        // "0462". The bound of 128 shuts out digits of other scripts, which isDigit accepts too.
        while (start > 0 && no.at(start - 1).isDigit() && no.at(start - 1).unicode() < 128)
            --start;
        const qsizetype digits = no.size() - start;
        // Numbers without trailing digits cannot be counted on from, and the limit of 12 digits
        // keeps the value well within 64 bits.
        if (digits == 0 || digits > 12)
            continue;
        const qint64 n = QStringView(no).mid(start).toLongLong();
        // Among equal numbers the first invoice in the store sets the prefix and width.
        if (n > best) {
            best = n;
            bestPrefix = no.left(start);
            width = digits;
        }
    }
    // Also reached when the school has invoices but none with a usable number. A number of 0 does
    // count, because best starts at -1.
    if (best < 0) {
        const QString year = kReferenceDate.left(4);
        return u"INV-"_s + year + u"-0001"_s;
    }
    // The width is a minimum: 0462 is followed by 0463, and 9999 by 10000.
    return bestPrefix + QString::number(best + 1).rightJustified(width, u'0');
}

std::optional<Invoice> raiseInvoice(Stores& stores, const Invoice& invoice) {
    if (invoice.amount <= 0 || invoice.amount > kMaxMoney || invoice.invoiceNo.isEmpty())
        return std::nullopt;
    if (!studentById(stores, invoice.schoolId, invoice.studentId))
        return std::nullopt;
    Invoice inv = invoice;
    if (inv.id.isEmpty())
        inv.id = u"inv-new-"_s + inv.invoiceNo;
    // All refusals come before the first change to the store. Record ids must be unique over all
    // schools, invoice numbers only within one.
    for (const Invoice& other : stores.fees.invoices)
        if (other.id == inv.id ||
            (other.schoolId == inv.schoolId && other.invoiceNo == inv.invoiceNo))
            return std::nullopt;

    // A new bill starts with nothing received against it except the credit.
    inv.paid = std::min(inv.amount, studentCredit(stores, inv.schoolId, inv.studentId));
    // Spent credit is booked as a negative row, which lowers what studentCredit adds up. With
    // 3,000 credit on a bill of 5,000, the row is -3,000, the invoice starts as partial and the
    // fee balance rises by 2,000.
    if (inv.paid > 0) {
        FeeCredit used;
        used.id = nextCreditId(stores);
        used.schoolId = inv.schoolId;
        used.studentId = inv.studentId;
        used.studentName = inv.studentName;
        used.amount = -inv.paid;
        used.date = kReferenceDate;
        used.invoiceNo = inv.invoiceNo;
        stores.payments.credits.prepend(used);
    }
    // A status given by the caller survives only if no credit was applied.
    if (inv.paid >= inv.amount)
        inv.status = u"paid"_s;
    else if (inv.paid > 0)
        inv.status = u"partial"_s;
    else if (inv.status.isEmpty())
        inv.status = u"pending"_s;
    // Moves every invoice one place down, so a SchoolLedger built earlier holds outdated positions
    // and must be built again.
    stores.fees.invoices.prepend(inv);
    if (invoiceBalance(inv) > 0)
        adjustFeeBalance(stores, inv.schoolId, inv.studentId, double(invoiceBalance(inv)));
    return inv;
}

} // namespace kitabora
