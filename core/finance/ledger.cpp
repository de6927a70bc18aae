/*
 * Records receipts and promises, keeps track of overpaid money and builds a student's statement.
 * The free functions scan the store on each call, while SchoolLedger indexes one school's invoices
 * and promises once and can then take many receipts. A receipt pays its invoice, lowers the fee
 * balance, books any excess as credit and marks the promises it fulfils. Credits are signed rows:
 * overpayments add to them and new invoices take from them, so their sum is what a student has
 * left. New ids come from the highest number in use, so a record must be stored before the next id
 * is asked for.
 */
#include "core/finance/ledger.h"

#include "core/finance/invoicing.h"
#include "core/finance/schoolledger.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/money.h"
#include "core/util/records.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Numbering starts one above these floors, so the first ids are RCT-9001 and prm-new-101 when
// nothing higher is stored.
constexpr int kReceiptFloor = 9000;
constexpr int kPromiseFloor = 100;

// The number after `prefix` when the rest of the text is nothing but digits.
std::optional<int> numberAfter(QStringView text, QStringView prefix) {
    // Nine digits at most, so the result always fits an int. "RCT-9012" gives 9012, while "RCT-"
    // alone, "RCT-12a" and a text with something before the prefix give nothing.
    if (!text.startsWith(prefix) || text.size() == prefix.size() || text.size() - prefix.size() > 9)
        return std::nullopt;
    int n = 0;
    for (QChar c : text.mid(prefix.size())) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

ReceiptNumber nextReceiptNo(const Stores& stores) {
    // Receipt number and payment id share one number, so the search covers both, over all schools,
    // as well as the stored counter. Nothing is reserved: two calls with no payment stored in
    // between return the same number.
    int highest = std::max(kReceiptFloor, stores.payments.receiptCounter);
    for (const Payment& p : stores.payments.payments) {
        highest = std::max(highest, numberAfter(p.receiptNo, u"RCT-").value_or(0));
        highest = std::max(highest, numberAfter(p.id, u"pay-new-").value_or(0));
    }
    const int n = highest + 1;
    return {n, u"RCT-"_s + QString::number(n), u"pay-new-"_s + QString::number(n)};
}

QString nextPromiseId(const Stores& stores) {
    int highest = kPromiseFloor;
    for (const PaymentPromise& p : stores.payments.promises)
        highest = std::max(highest, numberAfter(p.id, u"prm-new-").value_or(0));
    return u"prm-new-"_s + QString::number(highest + 1);
}

// Without an invoice number all payments of the school are returned. An empty text is still a
// filter and matches only payments with an empty number.
QList<Payment> paymentsFor(const Stores& stores, const QString& schoolId,
                           const std::optional<QString>& invoiceNo) {
    QList<Payment> out;
    for (const Payment& p : stores.payments.payments)
        if (p.schoolId == schoolId && (!invoiceNo || p.invoiceNo == *invoiceNo))
            out.append(p);
    return out;
}

std::optional<Payment> recordPayment(Stores& stores, const QString& schoolId,
                                     const QString& invoiceNo, qint64 amount, const QString& method,
                                     const QString& reference, const QString& receivedBy) {
    if (amount <= 0 || amount > kMaxMoney)
        return std::nullopt;
    // Builds the index of the whole school for a single receipt. Code that books many should keep
    // one SchoolLedger and call receipt on it.
    return SchoolLedger(stores, schoolId).receipt(invoiceNo, amount, method, reference, receivedBy);
}

QList<PaymentPromise> promisesFor(const Stores& stores, const QString& schoolId,
                                  const std::optional<QString>& studentId) {
    QList<PaymentPromise> out;
    for (const PaymentPromise& p : stores.payments.promises)
        if (p.schoolId == schoolId && (!studentId || p.studentId == *studentId))
            out.append(p);
    return out;
}

// "broken" is never stored but worked out from the date, so no job has to update promises as days
// pass. The promised day itself still counts as open: a promise for 2026-05-10 is broken from
// 2026-05-11. The text comparison needs year-first dates.
QString promiseState(const PaymentPromise& promise, const QString& date) {
    if (promise.status == u"kept")
        return u"kept"_s;
    return promise.promisedDate < date ? u"broken"_s : u"open"_s;
}

QString promiseStateLabel(const QString& state) {
    if (state == u"kept")
        return u"Promise kept"_s;
    if (state == u"broken")
        return u"Promise broken"_s;
    // Any other state is labelled as open.
    return u"Promise open"_s;
}

std::optional<PaymentPromise> recordPromise(Stores& stores, const QString& schoolId,
                                            const QString& studentId, const QString& studentName,
                                            qint64 amount, const QString& promisedDate,
                                            const QString& recordedBy,
                                            const std::optional<QString>& note) {
    if (amount <= 0 || amount > kMaxMoney || promisedDate.isEmpty())
        return std::nullopt;
    PaymentPromise p;
    p.id = nextPromiseId(stores);
    p.schoolId = schoolId;
    p.studentId = studentId;
    p.studentName = studentName;
    p.amount = amount;
    p.promisedDate = promisedDate;
    p.madeOn = kReferenceDate;
    p.recordedBy = recordedBy;
    p.status = u"open"_s;
    // A note of nothing but spaces is treated as no note.
    if (note) {
        const QString trimmed = note->trimmed();
        if (!trimmed.isEmpty())
            p.note = trimmed;
    }
    // Shifts the positions of all promises, so a SchoolLedger built before this must not be used
    // for further receipts.
    stores.payments.promises.prepend(p);
    return p;
}

// Adds up the signed rows: 5,000 overpaid and 3,000 used leave 2,000. The result is never
// negative, so raiseInvoice can use it directly as an amount paid.
qint64 studentCredit(const Stores& stores, const QString& schoolId, const QString& studentId) {
    qint64 credit = 0;
    for (const FeeCredit& c : stores.payments.credits)
        if (c.schoolId == schoolId && c.studentId == studentId)
            credit += c.amount;
    return std::max<qint64>(0, credit);
}

QList<FeeCredit> creditsFor(const Stores& stores, const QString& schoolId,
                            const std::optional<QString>& studentId) {
    QList<FeeCredit> out;
    for (const FeeCredit& c : stores.payments.credits)
        if (c.schoolId == schoolId && (!studentId || c.studentId == *studentId))
            out.append(c);
    return out;
}

// Rows from an overpayment also carry an invoice number, that of the invoice overpaid. The sign
// tells them apart: only negative rows are credit spent on this invoice, and they are turned
// positive here.
qint64 creditAppliedTo(const Stores& stores, const Invoice& invoice) {
    qint64 applied = 0;
    for (const FeeCredit& c : stores.payments.credits)
        if (c.schoolId == invoice.schoolId && c.invoiceNo == invoice.invoiceNo && c.amount < 0)
            applied -= c.amount;
    return applied;
}

// Counts over all schools and has no floor, so the first id is crd-new-1.
QString nextCreditId(const Stores& stores) {
    int highest = 0;
    for (const FeeCredit& c : stores.payments.credits)
        highest = std::max(highest, numberAfter(c.id, u"crd-new-").value_or(0));
    return u"crd-new-"_s + QString::number(highest + 1);
}

// Lists each invoice as a debit and each receipt as a credit, with a running balance. Credit rows
// need no lines of their own, because a receipt appears with its full amount: 10,000 billed and
// 12,000 paid leave -2,000, and the next bill of 5,000 brings it to 3,000.
QList<StatementLine> studentStatement(const Stores& stores, const QString& schoolId,
                                      const QString& studentId) {
    // The rank is needed for sorting only and is dropped from the result: 0 for a bill, 1 for a
    // receipt.
    struct Entry {
        StatementLine line;
        int rank = 0;
    };
    QHash<QString, QString> termStart; // "term|year" -> start date
    for (const Term& t : termsOf(stores, schoolId)) {
        const QString key = QString::number(t.number) + u'|' + QString::number(t.year);
        // If a term is listed twice, the first one gives the start date.
        if (!termStart.contains(key))
            termStart.insert(key, t.startDate);
    }
    // Receipts grouped by invoice number, in store order.
    QList<const Invoice*> invoices;
    // Only this student's invoice numbers become keys, so one pass over the payments below can
    // skip the rest by lookup. The pointers stay good because the store is not changed during the
    // call.
    QHash<QString, QList<const Payment*>> receipts;
    for (const Invoice& inv : stores.fees.invoices)
        if (inv.schoolId == schoolId && inv.studentId == studentId) {
            invoices.append(&inv);
            receipts.insert(inv.invoiceNo, {});
        }
    if (invoices.isEmpty())
        return {};
    for (const Payment& p : stores.payments.payments)
        if (p.schoolId == schoolId) {
            const auto it = receipts.find(p.invoiceNo);
            if (it != receipts.end())
                it->append(&p);
        }

    QList<Entry> entries;
    for (const Invoice* inv : invoices) {
        Entry billed;
        // A bill is dated at the start of its term, or at its due date when the school has no such
        // term.
        billed.line.date = termStart.value(
            QString::number(inv->term) + u'|' + QString::number(inv->year), inv->dueDate);
        billed.line.label = inv->invoiceNo + u" — Term " + QString::number(inv->term) + u' ' +
                            QString::number(inv->year) + u" billed";
        billed.line.debit = inv->amount;
        entries.append(billed);
        // An invoice number used twice in the school lists its receipts once.
        for (const Payment* p : receipts.take(inv->invoiceNo)) {
            Entry paid;
            paid.rank = 1;
            paid.line.date = p->date;
            paid.line.label = p->receiptNo + u" — " + p->method;
            // The dash is what SchoolLedger::receipt writes for a missing reference, so it is not
            // shown.
            if (p->reference != u"—")
                paid.line.label += u" · " + p->reference;
            paid.line.credit = p->amount;
            entries.append(paid);
        }
    }
    // Bills come before receipts of the same day, so the balance does not dip below zero just
    // because of the order. Entries equal in both keep the order in which they were added.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.line.date != b.line.date)
            return a.line.date < b.line.date;
        return a.rank < b.rank;
    });
    QList<StatementLine> out;
    out.reserve(entries.size());
    qint64 balance = 0;
    // The balance can only be worked out after sorting, as it depends on the lines before. A line
    // has either a debit or a credit, and the missing one counts as 0.
    for (Entry& e : entries) {
        balance += e.line.debit.value_or(0) - e.line.credit.value_or(0);
        e.line.balance = balance;
        out.append(std::move(e.line));
    }
    return out;
}

// ---------------------------------------------------------------------------

SchoolLedger::SchoolLedger(Stores& stores, const QString& schoolId)
    : m_stores(stores)
    , m_schoolId(schoolId) {
    // The index holds positions in the store's lists, not pointers. They stay right as long as
    // nothing is inserted into or removed from the invoices or promises; receipt itself only
    // inserts payments and credits.
    const QList<Invoice>& invoices = stores.fees.invoices;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const Invoice& inv = invoices.at(i);
        if (inv.schoolId != schoolId)
            continue;
        // The first invoice bearing a number is the one a receipt pays.
        if (!m_invoiceByNo.contains(inv.invoiceNo))
            m_invoiceByNo.insert(inv.invoiceNo, i);
        // Every invoice is listed here, even one whose number is a repeat, so the student's totals
        // stay complete.
        m_invoicesByStudent[inv.studentId].append(i);
    }
    const QList<PaymentPromise>& promises = stores.payments.promises;
    for (qsizetype i = 0; i < promises.size(); ++i)
        if (promises.at(i).schoolId == schoolId)
            m_promisesByStudent[promises.at(i).studentId].append(i);
}

// Gives a pointer into the store for changing the invoice in place, or null for an unknown number.
// Do not keep it beyond a change to the invoice list.
Invoice* SchoolLedger::invoiceByNo(const QString& invoiceNo) {
    const auto it = m_invoiceByNo.constFind(invoiceNo);
    return it == m_invoiceByNo.cend() ? nullptr : &m_stores.fees.invoices[*it];
}

QList<Invoice*> SchoolLedger::outstandingInvoicesOf(const QString& studentId) {
    QList<Invoice*> out;
    for (qsizetype i : m_invoicesByStudent.value(studentId)) {
        Invoice& inv = m_stores.fees.invoices[i];
        if (invoiceBalance(inv) > 0)
            out.append(&inv);
    }
    // Earliest due date first, and invoices due on the same day in store order, so a payment
    // spread along the list settles the oldest debts first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Invoice* a, const Invoice* b) { return a->dueDate < b->dueDate; });
    return out;
}

qint64 SchoolLedger::outstandingOf(const QString& studentId) const {
    qint64 total = 0;
    // An overpaid invoice adds nothing and does not reduce what is owed on the others.
    for (qsizetype i : m_invoicesByStudent.value(studentId))
        total += std::max<qint64>(0, invoiceBalance(m_stores.fees.invoices.at(i)));
    return total;
}

std::optional<Payment> SchoolLedger::receipt(const QString& invoiceNo, qint64 amount,
                                             const QString& method, const QString& reference,
                                             const QString& receivedBy) {
    // Looked up before a number is taken, so a refused receipt uses none up and changes nothing.
    Invoice* inv = invoiceByNo(invoiceNo);
    if (!inv || amount <= 0 || amount > kMaxMoney)
        return std::nullopt;
    // The store is searched for the first receipt only; later ones count on from memory. Receipts
    // numbered elsewhere while this object is in use are not noticed.
    if (!m_nextReceipt)
        m_nextReceipt = nextReceiptNo(m_stores).number;
    const int n = (*m_nextReceipt)++;

    Payment p;
    p.id = u"pay-new-"_s + QString::number(n);
    p.schoolId = m_schoolId;
    p.receiptNo = u"RCT-"_s + QString::number(n);
    p.invoiceNo = inv->invoiceNo;
    p.studentName = inv->studentName;
    p.amount = amount;
    p.method = method;
    const QString trimmed = reference.trimmed();
    p.reference = trimmed.isEmpty() ? u"—"_s : trimmed;
    p.date = kReferenceDate;
    p.receivedBy = receivedBy;
    // The payment keeps the full amount received, even where the invoice takes only part of it.
    m_stores.payments.payments.prepend(p);

    // What the invoice takes; the rest stays on the receipt and becomes the student's credit.
    const qint64 taken = std::clamp<qint64>(invoiceBalance(*inv), 0, amount);
    // The part taken has to be worked out before this line, which changes the balance it is based
    // on. With 8,000 of 10,000 paid, a receipt of 5,000 gives taken 2,000, paid 10,000 and a
    // credit of 3,000.
    inv->paid = std::min(inv->amount, inv->paid + amount);
    inv->status = inv->paid >= inv->amount ? u"paid"_s : u"partial"_s;
    // The fee balance falls only by what the invoice took; the excess is held as credit and not
    // counted here as well.
    if (taken > 0)
        adjustFeeBalance(m_stores, m_schoolId, inv->studentId, -double(taken));
    // The row names both the receipt and the overpaid invoice. On an invoice already paid in full,
    // the whole amount ends up here.
    if (amount > taken) {
        FeeCredit c;
        c.id = nextCreditId(m_stores);
        c.schoolId = m_schoolId;
        c.studentId = inv->studentId;
        c.studentName = inv->studentName;
        c.amount = amount - taken;
        c.date = p.date;
        c.invoiceNo = inv->invoiceNo;
        c.receiptNo = p.receiptNo;
        m_stores.payments.credits.prepend(c);
    }

    // Each receipt is weighed on its own against a promise, never summed with others.
    for (qsizetype i : m_promisesByStudent.value(inv->studentId)) {
        PaymentPromise& promise = m_stores.payments.promises[i];
        // The full amount received counts, not just the part the invoice took. A promise of 4,000
        // is kept by one receipt of 5,000 but not by two of 2,000, and one receipt may keep
        // several promises. A receipt on the promised day is still in time.
        if (promise.status == u"open" && p.date <= promise.promisedDate &&
            amount >= promise.amount) {
            promise.status = u"kept"_s;
            promise.keptOn = p.date;
        }
    }
    return p;
}

} // namespace kitabora
