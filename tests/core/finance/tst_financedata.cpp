/*
 * Checks the built-in finance records of the two demonstration schools and of a synthesised large
 * school by reading them back through the library's own selectors and totals. Each slot starts
 * from Stores::demonstration() and adds finance on top of it. A shared helper recomputes paid
 * amounts, statuses and fee balances from the raw receipts and invoices, so stored figures are
 * held against independent sums. Statuses and promise states are judged as of 2026-08-13, the day
 * written into the helper. The other slots pin counts, number forms, the M-Pesa queue and
 * repeatability.
 */
#include "core/finance/financesynthesiser.h"

#include "core/finance/arrears.h"
#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "core/finance/mpesamatch.h"
#include "core/finance/spending.h"
#include "core/store/largeschool.h"
#include "financefixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace kitabora;
using namespace kitabora::fixture;
using namespace Qt::StringLiterals;

namespace {

// The ledger of one school holds together: each invoice's paid amount is its
// receipts, its status follows from paid and due date, each student's fee
// balance is what their invoices leave owing, and no open promise is one a
// receipt already kept.
void checkLedgerHoldsTogether(const Stores& stores, const QString& schoolId) {
    // A failing QVERIFY or QCOMPARE returns from this helper alone, so the calling slot runs on to
    // its next line although the test is already marked as failed.
    QHash<QString, qint64> received, owed;
    for (const Payment& p : paymentsFor(stores, schoolId))
        received[p.invoiceNo] += p.amount;
    QHash<QString, QString> studentOf;
    for (const Invoice& inv : invoicesFor(stores, schoolId)) {
        QVERIFY2(inv.amount > 0, qPrintable(inv.invoiceNo));
        // An invoice without receipts reads as 0 here, so its paid amount must be 0 too. The
        // equality holds only while no invoice is overpaid or settled from credit: a 20,000
        // receipt on 12,500 owing keeps its full amount while paid stops at the invoice amount,
        // and credit raises paid without a receipt.
        QCOMPARE(received.value(inv.invoiceNo), inv.paid);
        // The order of the cases matters: money received outranks the due date, so a part-paid
        // invoice is partial even when it is late. ISO dates compare correctly as text, and an
        // invoice due on 2026-08-13 itself is still pending.
        const QString status = inv.paid >= inv.amount        ? u"paid"_s
                               : inv.paid > 0                ? u"partial"_s
                               : inv.dueDate < u"2026-08-13" ? u"overdue"_s
                                                             : u"pending"_s;
        QCOMPARE(inv.status, status);
        owed[inv.studentId] += inv.amount - inv.paid;
        // Receipts are traced to a student through their invoice number, which the promise check
        // below relies on.
        studentOf.insert(inv.invoiceNo, inv.studentId);
    }
    // A student without invoices reads as owing 0, so a balance left on an unbilled student fails
    // here.
    for (const Student& s : studentsOf(stores, schoolId))
        QCOMPARE(qint64(s.feeBalance), owed.value(s.id));
    for (const PaymentPromise& promise : promisesFor(stores, schoolId)) {
        QVERIFY(promise.madeOn <= u"2026-08-13");
        // Kept promises are skipped, since a receipt that satisfies them is what made them kept.
        if (promise.status != u"open")
            continue;
        // This is the negation of the keeping rule: same student, dated from madeOn to
        // promisedDate inclusive, and at least the promised amount in one receipt. A receipt must
        // miss at least one of these, or the promise should no longer be open.
        for (const Payment& p : paymentsFor(stores, schoolId))
            QVERIFY2(studentOf.value(p.invoiceNo) != promise.studentId || p.date < promise.madeOn ||
                         p.date > promise.promisedDate || p.amount < promise.amount,
                     qPrintable(promise.id + u' ' + p.receiptNo));
    }
}

} // namespace

class TestFinanceData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void demonstrationLedgerHoldsTogether() {
        Stores stores = Stores::demonstration();
        addDemonstrationFinance(stores);
        checkLedgerHoldsTogether(stores, kNhh);
        checkLedgerHoldsTogether(stores, kMpa);
        // The hand-written students keep the balances they were written with.
        QCOMPARE(balanceOf(stores, kNhh, u"stu-003"_s), 42000.0);
        // Both sides are doubles, because the balance is stored as one even though it holds whole
        // shillings.
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), 12500.0);
        QCOMPARE(balanceOf(stores, kMpa, u"stu-014"_s), 7800.0);
        QCOMPARE(balanceOf(stores, kNhh, u"stu-011"_s), 0.0);
        // Stu-001 owes all of it on one invoice, as the overpayment on the feed expects.
        QCOMPARE(outstandingInvoicesOf(stores, kNhh, u"stu-001"_s).size(), 1);
    }

    void demonstrationFigures() {
        Stores stores = Stores::demonstration();
        addDemonstrationFinance(stores);
        // The 18 is a sum over both schools, so a structure moved from one to the other would not
        // show here.
        QCOMPARE(feeStructuresFor(stores, kNhh).size() + feeStructuresFor(stores, kMpa).size(), 18);
        for (const FeeStructure& f : feeStructuresFor(stores, kNhh))
            QVERIFY(std::any_of(f.items.cbegin(), f.items.cend(), [](const FeeItem& i) {
                return i.name == u"Boarding" && i.appliesTo == u"boarder";
            }));
        for (const FeeStructure& f : feeStructuresFor(stores, kMpa))
            QVERIFY(std::any_of(f.items.cbegin(), f.items.cend(), [](const FeeItem& i) {
                // The item must have no appliesTo at all; one meant for day students would fail as
                // surely as one for boarders.
                return i.name == u"Lunch Programme" && !i.appliesTo;
            }));

        // An invoice for every active or suspended student for both terms.
        for (const QString& id : {kNhh, kMpa}) {
            // Two invoices are counted per billable student, one per term. Students with another
            // status add 0, so an invoice raised for one of them makes the sizes differ.
            int billed = 0;
            for (const Student& s : studentsOf(stores, id))
                billed += s.status == u"active" || s.status == u"suspended" ? 2 : 0;
            QCOMPARE(invoicesFor(stores, id).size(), billed);
        }
        // Statuses are pooled over both schools, so it is enough that one of them has an example
        // of each.
        QHash<QString, int> statuses;
        for (const Invoice& inv : invoicesFor(stores, kNhh) + invoicesFor(stores, kMpa))
            ++statuses[inv.status];
        for (const QString& s : {u"paid"_s, u"partial"_s, u"overdue"_s, u"pending"_s})
            QVERIFY2(statuses.value(s) > 0, qPrintable(s));
        // The age buckets are looked for in one school alone, which therefore needs late invoices
        // of each age.
        QHash<QString, int> buckets;
        for (const ArrearsLine& l : arrearsList(stores, kNhh))
            ++buckets[l.bucket];
        for (const QString& b : ageBuckets())
            QVERIFY2(buckets.value(b) > 0, qPrintable(b));
        QHash<QString, int> methods;
        for (const Payment& p : paymentsFor(stores, kNhh))
            ++methods[p.method];
        // operator[] adds a key on first use, so the size of the hash is the number of distinct
        // payment methods.
        QCOMPARE(methods.size(), 4);

        // Number forms, and the first receipt made here comes after all of them.
        const QRegularExpression nhhInvoice(u"^INV-2026-\\d{4}$"_s),
            mpaInvoice(u"^MPA-INV-\\d{4}$"_s);
        const QRegularExpression nhhReceipt(u"^RCT-\\d{4}$"_s), mpaReceipt(u"^MPA-RCT-\\d{4}$"_s);
        for (const Invoice& inv : invoicesFor(stores, kNhh))
            QVERIFY(nhhInvoice.match(inv.invoiceNo).hasMatch());
        for (const Invoice& inv : invoicesFor(stores, kMpa))
            QVERIFY(mpaInvoice.match(inv.invoiceNo).hasMatch());
        for (const Payment& p : paymentsFor(stores, kNhh))
            QVERIFY(nhhReceipt.match(p.receiptNo).hasMatch());
        for (const Payment& p : paymentsFor(stores, kMpa))
            QVERIFY(mpaReceipt.match(p.receiptNo).hasMatch());
        QCOMPARE(nextReceiptNo(stores).receiptNo, u"RCT-9001"_s);
        // This is the same id an empty promise list gives, so the demonstration promises must not
        // carry ids that push the sequence on.
        QCOMPARE(nextPromiseId(stores), u"prm-new-101"_s);

        // Promises: six open as stored, two kept; some of the open ones broken by now.
        QHash<QString, int> stored, states;
        for (const QString& id : {kNhh, kMpa})
            for (const PaymentPromise& p : promisesFor(stores, id)) {
                // The stored status and the state worked out for today are counted apart: an open
                // promise past its date is stored as open but read as broken.
                ++stored[p.status];
                ++states[promiseState(p)];
            }
        // Comparing whole hashes also catches an unexpected extra status. The outer parentheses
        // keep the macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(stored, (QHash<QString, int>{{u"open"_s, 6}, {u"kept"_s, 2}}));
        QVERIFY(states.value(u"broken"_s) > 0 && states.value(u"open"_s) > 0);

        // Expenses: five and two; four paid, one approved, two awaiting approval.
        QCOMPARE(expensesFor(stores, kNhh).size(), 5);
        QCOMPARE(expensesFor(stores, kMpa).size(), 2);
        QHash<QString, int> expenseStatuses;
        for (const Expense& e : expensesFor(stores, kNhh) + expensesFor(stores, kMpa)) {
            ++expenseStatuses[e.status];
            // The comparison of two booleans works both ways: a dash without a pending status
            // fails, and so does a pending expense that names an approver.
            QCOMPARE(e.approvedBy == u"—", e.status == u"pending-approval");
        }
        QCOMPARE(
            expenseStatuses,
            (QHash<QString, int>{{u"paid"_s, 4}, {u"approved"_s, 1}, {u"pending-approval"_s, 2}}));
        const QList<Scholarship> awards =
            scholarshipsFor(stores, kNhh) + scholarshipsFor(stores, kMpa);
        QCOMPARE(awards.size(), 4);
        QHash<QString, int> types;
        for (const Scholarship& a : awards) {
            // Type and status are joined into one key so that the pairing is checked, not just two
            // separate counts.
            ++types[a.type + u'/' + a.status];
            QVERIFY(!a.studentName.isEmpty());
        }
        QCOMPARE(types, (QHash<QString, int>{{u"scholarship/active"_s, 1},
                                             {u"bursary/active"_s, 1},
                                             {u"bursary/ended"_s, 1},
                                             {u"discount/active"_s, 1}}));
    }

    void demonstrationFeed() {
        Stores stores = Stores::demonstration();
        addDemonstrationFinance(stores);
        const QList<MpesaTransaction> feed =
            transactionsFor(stores, kNhh) + transactionsFor(stores, kMpa);
        QCOMPARE(feed.size(), 15);
        // A set drops repeats, so its final size of 15 proves that no code occurs twice in the
        // feed.
        QSet<QString> codes;
        int matched = 0;
        const QRegularExpression code(u"^[A-Z0-9]{10}$"_s);
        for (const MpesaTransaction& t : feed) {
            QVERIFY2(code.match(t.transactionId).hasMatch(), qPrintable(t.transactionId));
            codes.insert(t.transactionId);
            if (t.status != u"matched") {
                // An unmatched code must carry no allocations. Leaving the loop here also keeps
                // the dereference of matchedTo below to matched codes.
                QVERIFY(!t.matchedTo);
                continue;
            }
            ++matched;
            // Every allocation points at real receipts of the code's amount.
            qint64 allocated = 0;
            for (const MpesaAllocation& a : *t.matchedTo) {
                allocated += a.amount;
                // One allocation may be spread over several receipts, so these are added up first.
                // A receipt number that does not exist adds nothing and leaves the sum short of
                // the allocation.
                qint64 receipted = 0;
                for (const QString& no : a.receiptNos)
                    for (const Payment& p : paymentsFor(stores, t.schoolId))
                        if (p.receiptNo == no) {
                            QCOMPARE(p.method, u"M-Pesa"_s);
                            QCOMPARE(p.reference, t.transactionId);
                            // matchedAt begins with an ISO date, and its first ten characters are
                            // compared with the receipt's day, which may not be later than the
                            // match.
                            QVERIFY(p.date <= t.matchedAt->left(10));
                            receipted += p.amount;
                        }
                QCOMPARE(receipted, a.amount);
            }
            QCOMPARE(allocated, t.amount);
        }
        // Seven matched out of 15 leaves eight codes waiting.
        QCOMPARE(matched, 7);
        QCOMPARE(codes.size(), 15);

        // The queue exercises each rule once.
        const auto best = [&](const QString& id) {
            // The best candidate is folded into one string, such as "stu-003 100", so that student
            // and score are compared together and a missing candidate reads as "none".
            const std::optional<MatchCandidate> c = bestCandidate(stores, kNhh, id);
            return c ? c->studentId + u' ' + QString::number(c->score) : u"none"_s;
        };
        QCOMPARE(best(u"mp-nhh-101"_s), u"stu-003 100"_s); // exact, within the balance
        QCOMPARE(best(u"mp-nhh-102"_s), u"stu-009 100"_s); // exact, within the balance
        QCOMPARE(best(u"mp-nhh-103"_s), u"stu-006 80"_s);  // two digits swapped
        QCOMPARE(best(u"mp-nhh-104"_s),
                 u"stu-004 90"_s); // letter O in the year, a guardian's phone
        // Only the score is pinned here. A payment larger than the debt does not lower it, as the
        // 20,000 against 12,500 two lines down also shows.
        QVERIFY(best(u"mp-nhh-105"_s).endsWith(u" 100"));  // exact, more than owed
        QCOMPARE(best(u"mp-nhh-106"_s), u"stu-001 100"_s); // exact, 20,000 over 12,500
        QCOMPARE(best(u"mp-nhh-107"_s), u"stu-007 90"_s);  // no account, the guardian's phone
        QCOMPARE(best(u"mp-nhh-108"_s), u"none"_s);        // another school's admission number
        const std::optional<MatchCandidate> over = bestCandidate(stores, kNhh, u"mp-nhh-105"_s);
        QVERIFY(transactionsFor(stores, kNhh).size() == 12 && over->outstanding < 30000);
    }

    // Two stores are built separately and compared, which would expose random values or an
    // unstable order. Only b is built a second time, so a stays as the baseline; rebuilding both
    // would hide duplicated rows.
    void demonstrationIsDeterministic() {
        Stores a = Stores::demonstration();
        addDemonstrationFinance(a);
        Stores b = Stores::demonstration();
        addDemonstrationFinance(b);
        QCOMPARE(a.fees.invoices, b.fees.invoices);
        QCOMPARE(a.payments.payments, b.payments.payments);
        QCOMPARE(a.mpesa.transactions, b.mpesa.transactions);
        // Building again over itself changes nothing.
        addDemonstrationFinance(b);
        QCOMPARE(a.payments.payments, b.payments.payments);
        QCOMPARE(a.payments.promises, b.payments.promises);
        QCOMPARE(a.expenses.expenses, b.expenses.expenses);
        QCOMPARE(allStudents(a).size(), allStudents(b).size());
    }

    void largeSchoolAtItsSize() {
        Stores stores = Stores::demonstration();
        addDemonstrationFinance(stores);
        makeLargeSchool(stores);
        const QString id = QString::fromUtf16(kLargeSchoolId);
        // The snapshot is taken just before the synthesiser runs, so any change to the other
        // school's receipts can only come from it.
        const QList<Payment> nhhPayments = paymentsFor(stores, kNhh);
        // The pair asks for 40 unmatched and 10 matched codes, which gives the 50 transactions
        // counted below.
        synthesiseFinance(stores, id, {40, 10});
        checkLedgerHoldsTogether(stores, id);
        QCOMPARE(paymentsFor(stores, kNhh), nhhPayments); // other schools untouched
        // Both terms billed to every one of its 2,000 students.
        QCOMPARE(invoicesFor(stores, id).size(), 4000);
        QCOMPARE(feeStructuresFor(stores, id).size(), 8);
        QCOMPARE(unmatchedFor(stores, id).size(), 40);
        QCOMPARE(transactionsFor(stores, id).size(), 50);
        QVERIFY(invoicesFor(stores, id).first().invoiceNo.startsWith(u"LRG-INV-"));
        QVERIFY(paymentsFor(stores, id).first().receiptNo.startsWith(u"LRG-RCT-"));
        QVERIFY(promisesFor(stores, id).size() >= 2);
        QVERIFY(!expensesFor(stores, id).isEmpty());
        QVERIFY(!scholarshipsFor(stores, id).isEmpty());
        // Totals over thousands of invoices agree to the shilling.
        qint64 balances = 0;
        for (const Student& s : studentsOf(stores, id))
            balances += qint64(s.feeBalance);
        QCOMPARE(outstandingTotal(stores, id), balances);
        const TermCollection t1 = termCollection(stores, id, 1, 2026);
        const TermCollection t2 = termCollection(stores, id, 2, 2026);
        // Expected minus collected over the two terms equals everything outstanding, which holds
        // only if the school has no invoices outside terms 1 and 2 of 2026.
        QCOMPARE(t1.current.expected + t2.current.expected - t1.current.collected -
                     t2.current.collected,
                 outstandingTotal(stores, id));
        // The queue's kinds reach auto-matching: some matched, the rest left.
        const AutoMatchResult r = autoMatch(stores, id, u"Bursar"_s);
        QVERIFY(r.matched > 0);
        // Each of the 40 queued codes must end up as either matched or left, so none is dropped or
        // counted twice.
        QCOMPARE(r.matched + r.left, 40);
        // The helper runs again because matching changes the ledger; receipts posted without
        // moving paid, status or balance would fail here.
        checkLedgerHoldsTogether(stores, id);
    }
};

QTEST_GUILESS_MAIN(TestFinanceData)
#include "tst_financedata.moc"
