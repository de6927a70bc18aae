/*
 * Exercises the writing side of the ledger: recording payments and promises, raising invoices,
 * keeping overpayments as credit, and reading it all back as a statement. A recorded payment
 * touches several records at once, namely the receipt, the invoice, the student's balance, any
 * promise it fulfils and any credit left over, so the slots check these together. Receipt and
 * promise numbers are derived from the records already held, which makes the contents of the store
 * matter before each call. Refused calls return an empty optional and must leave everything as it
 * was. New records are expected at the front of their lists, and today is 2026-08-13 throughout.
 */
#include "core/finance/ledger.h"

#include "core/finance/invoicing.h"
#include "financefixture.h"

#include <QTest>

using namespace kitabora;
using namespace kitabora::fixture;
using namespace Qt::StringLiterals;

// Each slot builds its own Stores and clears the finance in it, so slots do not depend on one
// another and numbering starts afresh at RCT-9001.
class TestLedger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The two schools use different invoice prefixes but draw new receipts from one sequence, so a
    // payment at the second school takes the number after the first school's.
    void receiptsAreNumberedAcrossSchools() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-2026-0412"_s, u"stu-001"_s, 26000, 13500, u"partial"_s,
                   u"2026-05-29"_s);
        addInvoice(stores, kMpa, u"MPA-INV-0201"_s, u"stu-012"_s, 13300, 9800, u"partial"_s,
                   u"2026-05-29"_s);

        const auto first = recordPayment(stores, kNhh, u"INV-2026-0412"_s, 1000, u"Cash"_s,
                                         QString(), u"Bursar"_s);
        const auto second =
            recordPayment(stores, kMpa, u"MPA-INV-0201"_s, 1000, u"Cash"_s, QString(), u"Bursar"_s);
        // Both results are optionals, and checking them first keeps the dereferences below from
        // reading an empty one.
        QVERIFY(first && second);
        QCOMPARE(first->receiptNo, u"RCT-9001"_s);
        // The record id carries the same number as the receipt, which is why numbering has to look
        // at both.
        QCOMPARE(first->id, u"pay-new-9001"_s);
        QCOMPARE(second->receiptNo, u"RCT-9002"_s);
        QCOMPARE(second->id, u"pay-new-9002"_s);
        QCOMPARE(second->schoolId, kMpa);
        // Receipts made here go first.
        QCOMPARE(stores.payments.payments.first().receiptNo, u"RCT-9002"_s);
        QCOMPARE(first->date, u"2026-08-13"_s);
    }

    void nextReceiptIsReadFromTheRecords_data() {
        // The two lists run in parallel: entry i of ids belongs to entry i of receiptNos, so they
        // must have the same length in each row.
        QTest::addColumn<QStringList>("receiptNos");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no receipts") << QStringList() << QStringList() << u"RCT-9001"_s;
        // Loaded receipts under 9001 do not pull the sequence down: 8841 is the highest here and
        // the next number is still 9001.
        QTest::newRow("loaded receipts below the start")
            << QStringList{u"RCT-8841"_s, u"MPA-RCT-0505"_s} << QStringList{u"pay-1"_s, u"pay-2"_s}
            << u"RCT-9001"_s;
        // The highest number counts, not the last one in the list: 9050 sits in the middle and
        // gives 9051.
        QTest::newRow("receipts already made, in any order")
            << QStringList{u"RCT-9003"_s, u"RCT-9050"_s, u"RCT-9007"_s}
            << QStringList{u"pay-new-9003"_s, u"pay-new-9050"_s, u"pay-new-9007"_s}
            << u"RCT-9051"_s;
        // The id is ahead of the receipt number, 9100 against 9004, and the larger of the two
        // decides.
        QTest::newRow("an id further on than any receipt")
            << QStringList{u"RCT-9004"_s} << QStringList{u"pay-new-9100"_s} << u"RCT-9101"_s;
        // Only RCT- followed by nothing but digits is counted. A letter, a missing number or a
        // space rules an entry out, and so does a prefix in front, or 9999 here would lead to
        // 10000.
        QTest::newRow("other schools' forms and malformed numbers are not counted")
            << QStringList{u"MPA-RCT-9999"_s, u"RCT-99a"_s, u"RCT-"_s, u"RCT- 9500"_s}
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << u"RCT-9001"_s;
    }

    // Numbers handed out to other schools (kept by the service) come first.
    void receiptsNumberOnFromOtherSchools_data() {
        // The column is a counter fed in from outside the payment list. The next number is one
        // more than the larger of this counter and the highest receipt held.
        QTest::addColumn<int>("elsewhere");
        QTest::addColumn<QString>("expected");
        // With 9004 on record and the counter at 9000, the larger is 9004, so the next is 9005.
        QTest::newRow("nothing elsewhere") << 9000 << u"RCT-9005"_s;
        QTest::newRow("below this school's") << 9002 << u"RCT-9005"_s;
        // The counter is ahead here, so it decides: 9040 + 1 = 9041.
        QTest::newRow("beyond this school's") << 9040 << u"RCT-9041"_s;
    }
    void receiptsNumberOnFromOtherSchools() {
        QFETCH(int, elsewhere);
        QFETCH(QString, expected);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // The payment is appended by hand so that its number can be chosen freely; recordPayment
        // would assign one itself.
        Payment p;
        p.id = u"pay-new-9004"_s;
        p.schoolId = kNhh;
        p.receiptNo = u"RCT-9004"_s;
        stores.payments.payments.append(p);
        stores.payments.receiptCounter = elsewhere;
        QCOMPARE(nextReceiptNo(stores).receiptNo, expected);
    }

    void nextReceiptIsReadFromTheRecords() {
        QFETCH(QStringList, receiptNos);
        QFETCH(QStringList, ids);
        QFETCH(QString, expected);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        for (qsizetype i = 0; i < receiptNos.size(); ++i) {
            Payment p;
            p.id = ids.at(i);
            p.schoolId = kNhh;
            p.receiptNo = receiptNos.at(i);
            stores.payments.payments.append(p);
        }
        QCOMPARE(nextReceiptNo(stores).receiptNo, expected);
        // A restart holding the same ledger continues from it, not from a fresh counter.
        addInvoice(stores, kNhh, u"INV-1"_s, u"stu-001"_s, 26000, 0, u"overdue"_s, u"2026-05-29"_s);
        // Invoices and payments are copied over, but receiptCounter is not. The next number
        // therefore has to come from the receipts themselves.
        Stores reloaded = Stores::demonstration();
        clearFinance(reloaded);
        reloaded.fees = stores.fees;
        reloaded.payments.payments = stores.payments.payments;
        // The receipt really issued must carry the number that nextReceiptNo announced for the
        // same records.
        QCOMPARE(
            recordPayment(reloaded, kNhh, u"INV-1"_s, 500, u"Cash"_s, {}, u"Bursar"_s)->receiptNo,
            expected);
    }

    // Rows give the invoice before the payment and what it must become after it. None of them
    // overpays; that case has its own slots further down.
    void paymentMovesStatusAndBalance_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<qint64>("payment");
        QTest::addColumn<qint64>("paidAfter");
        QTest::addColumn<QString>("statusAfter");
        // 26,000 - 13,500 leaves 12,500, and paying exactly that closes the invoice.
        QTest::newRow("exact balance of a partial invoice")
            << u"partial"_s << qint64(26000) << qint64(13500) << qint64(12500) << qint64(26000)
            << u"paid"_s;
        QTest::newRow("exact balance of an overdue invoice")
            << u"overdue"_s << qint64(26000) << qint64(0) << qint64(26000) << qint64(26000)
            << u"paid"_s;
        // An overdue invoice turns partial on its first payment, although its due date has still
        // passed.
        QTest::newRow("part of an overdue invoice") << u"overdue"_s << qint64(26000) << qint64(0)
                                                    << qint64(5000) << qint64(5000) << u"partial"_s;
        // A single shilling is enough to move an invoice from pending to partial.
        QTest::newRow("part of a pending invoice")
            << u"pending"_s << qint64(26000) << qint64(0) << qint64(1) << qint64(1) << u"partial"_s;
    }

    void paymentMovesStatusAndBalance() {
        QFETCH(QString, status);
        QFETCH(qint64, amount);
        QFETCH(qint64, paid);
        QFETCH(qint64, payment);
        QFETCH(qint64, paidAfter);
        QFETCH(QString, statusAfter);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-2026-0412"_s, u"stu-001"_s, amount, paid, status,
                   u"2026-05-29"_s);
        // The balance is set to what the invoice leaves owing, so that both start in agreement and
        // the last check can tell whether the payment lowered them by the same amount.
        setBalance(stores, kNhh, u"stu-001"_s, amount - paid);

        const auto p = recordPayment(stores, kNhh, u"INV-2026-0412"_s, payment, u"M-Pesa"_s,
                                     u"SHG4TX91QK"_s, u"Joseph Kamau"_s);
        QVERIFY(p);
        QCOMPARE(p->amount, payment);
        QCOMPARE(p->studentName, u"Kevin Kamau Ndegwa"_s);
        QCOMPARE(p->receivedBy, u"Joseph Kamau"_s);
        const Invoice& inv = stores.fees.invoices.first();
        QCOMPARE(inv.paid, paidAfter);
        QCOMPARE(inv.status, statusAfter);
        // In the first row this is 26,000 - 26,000 = 0, and in the third 26,000 - 5,000 = 21,000.
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), double(amount - paidAfter));
    }

    // A blank reference is stored as a dash, and the statement label then leaves the reference
    // part out instead of printing the dash.
    void referenceIsTrimmed_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("statementLabel");
        QTest::newRow("only spaces") << u"   "_s << u"—"_s << u"RCT-9001 — Cash"_s;
        QTest::newRow("empty") << QString() << u"—"_s << u"RCT-9001 — Cash"_s;
        // Only the outer spaces go; the one inside the reference is part of it.
        QTest::newRow("surrounding spaces")
            << u"  SLIP 44 "_s << u"SLIP 44"_s << u"RCT-9001 — Cash · SLIP 44"_s;
    }

    void referenceIsTrimmed() {
        QFETCH(QString, reference);
        QFETCH(QString, stored);
        QFETCH(QString, statementLabel);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-1"_s, u"stu-001"_s, 26000, 0, u"overdue"_s, u"2026-05-29"_s);
        QCOMPARE(recordPayment(stores, kNhh, u"INV-1"_s, 100, u"Cash"_s, reference, u"Bursar"_s)
                     ->reference,
                 stored);
        // The receipt is the last line, as its date, 2026-08-13, comes after the bill's.
        QCOMPARE(studentStatement(stores, kNhh, u"stu-001"_s).last().label, statementLabel);
    }

    // Each row has a single reason for refusal, so a failing row points at the check that is
    // missing.
    void refusedPaymentChangesNothing_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("invoiceNo");
        QTest::addColumn<qint64>("amount");
        QTest::newRow("unknown invoice number") << kNhh << u"INV-9999"_s << qint64(1000);
        // The invoice does exist, but under the other school. Finding it by number alone would
        // post the money to the wrong ledger.
        QTest::newRow("another school's invoice") << kNhh << u"MPA-INV-0201"_s << qint64(1000);
        QTest::newRow("zero") << kNhh << u"INV-2026-0412"_s << qint64(0);
        QTest::newRow("negative") << kNhh << u"INV-2026-0412"_s << qint64(-500);
        // 1 << 62 fits in a qint64, but adding two such amounts would overflow, so it is refused.
        // The limit is not the invoice balance, because ordinary overpayments are accepted.
        QTest::newRow("beyond any real amount") << kNhh << u"INV-2026-0412"_s << (qint64(1) << 62);
    }

    void refusedPaymentChangesNothing() {
        QFETCH(QString, schoolId);
        QFETCH(QString, invoiceNo);
        QFETCH(qint64, amount);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-2026-0412"_s, u"stu-001"_s, 26000, 13500, u"partial"_s,
                   u"2026-05-29"_s);
        addInvoice(stores, kMpa, u"MPA-INV-0201"_s, u"stu-012"_s, 13300, 9800, u"partial"_s,
                   u"2026-05-29"_s);
        // The invoices are kept as they were so that the whole list can be compared, which covers
        // both schools and fields the test does not name.
        const QList<Invoice> invoices = stores.fees.invoices;
        const double balance = balanceOf(stores, kNhh, u"stu-001"_s);

        QVERIFY(!recordPayment(stores, schoolId, invoiceNo, amount, u"Cash"_s, {}, u"Bursar"_s));
        QCOMPARE(stores.fees.invoices, invoices);
        QVERIFY(stores.payments.payments.isEmpty());
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), balance);
        // A refusal must not use up a number, or the receipt sequence would show a gap.
        QCOMPARE(nextReceiptNo(stores).receiptNo, u"RCT-9001"_s);
    }

    // The promise is for 15,000 in each row; only the receipts and the promised date vary.
    void promiseIsKeptByOneReceiptOnly_data() {
        QTest::addColumn<QList<qint64>>("receipts");
        QTest::addColumn<QString>("promisedDate");
        QTest::addColumn<QString>("state");
        QTest::newRow("one receipt of the promised amount")
            << QList<qint64>{15000} << u"2026-08-20"_s << u"kept"_s;
        QTest::newRow("one receipt of more")
            << QList<qint64>{16000} << u"2026-08-20"_s << u"kept"_s;
        // 10,000 + 5,000 reaches the promised sum, but neither receipt does so alone, so the
        // promise stays open.
        QTest::newRow("two receipts adding up to it")
            << QList<qint64>{10000, 5000} << u"2026-08-20"_s << u"open"_s;
        // The promised day itself still counts, as today is 2026-08-13.
        QTest::newRow("paid on the promised day")
            << QList<qint64>{15000} << u"2026-08-13"_s << u"kept"_s;
        // The date was over before the payment came, so even 20,000 does not rescue the promise.
        QTest::newRow("promised date already passed")
            << QList<qint64>{20000} << u"2026-08-12"_s << u"broken"_s;
    }

    void promiseIsKeptByOneReceiptOnly() {
        QFETCH(QList<qint64>, receipts);
        QFETCH(QString, promisedDate);
        QFETCH(QString, state);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // The invoice is larger than any row's receipts, so no overpayment or credit gets mixed
        // in.
        addInvoice(stores, kNhh, u"INV-1"_s, u"stu-001"_s, 40000, 0, u"overdue"_s, u"2026-05-29"_s);
        const auto promise = kitabora::recordPromise(
            stores, kNhh, u"stu-001"_s, u"Kevin Kamau Ndegwa"_s, 15000, promisedDate, u"Bursar"_s);
        // Another family's promise is none of these receipts' business.
        kitabora::recordPromise(stores, kNhh, u"stu-002"_s, u"Cynthia Wanjiku Mwangi"_s, 100,
                                u"2026-08-30"_s, u"Bursar"_s);
        QVERIFY(promise);
        for (qint64 amount : receipts)
            QVERIFY(
                recordPayment(stores, kNhh, u"INV-1"_s, amount, u"M-Pesa"_s, u"X"_s, u"Bursar"_s));

        // The promise is read from the store again after the payments, because that is where the
        // kept mark has to appear.
        const PaymentPromise after = promisesFor(stores, kNhh, u"stu-001"_s).first();
        QCOMPARE(kitabora::promiseState(after), state);
        // keptOn is the day of the receipt, not the promised day: a promise for 2026-08-20 paid
        // today is marked 2026-08-13. When it is not kept, the field stays empty.
        QCOMPARE(after.keptOn,
                 state == u"kept" ? std::optional<QString>(u"2026-08-13"_s) : std::nullopt);
        // The other student promised just 100, less than any of the receipts. Matching by amount
        // without the student would have closed this promise too.
        QCOMPARE(promisesFor(stores, kNhh, u"stu-002"_s).first().status, u"open"_s);
    }

    void promiseState_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("promisedDate");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::newRow("kept stays kept after its date")
            << u"kept"_s << u"2026-07-01"_s << u"kept"_s << u"Promise kept"_s;
        // Together with the next row this marks the boundary: one day past is broken, while due
        // today is still open.
        QTest::newRow("open and passed")
            << u"open"_s << u"2026-08-12"_s << u"broken"_s << u"Promise broken"_s;
        QTest::newRow("open, due today")
            << u"open"_s << u"2026-08-13"_s << u"open"_s << u"Promise open"_s;
        QTest::newRow("open, due later")
            << u"open"_s << u"2026-09-01"_s << u"open"_s << u"Promise open"_s;
    }

    void promiseState() {
        QFETCH(QString, status);
        QFETCH(QString, promisedDate);
        QFETCH(QString, state);
        QFETCH(QString, label);
        // The promise is built with two fields only, since status and promised date are all that
        // the state depends on.
        PaymentPromise p;
        p.status = status;
        p.promisedDate = promisedDate;
        // Without a second argument the state is judged as of today, 2026-08-13; the call further
        // down passes another day. On 2026-01-01 no date in the table has passed, so the open ones
        // all read as open.
        QCOMPARE(kitabora::promiseState(p), state);
        QCOMPARE(promiseStateLabel(state), label);
        // Another day gives another answer.
        QCOMPARE(kitabora::promiseState(p, u"2026-01-01"_s),
                 status == u"kept" ? u"kept"_s : u"open"_s);
    }

    // Covers the id sequence, the trimming of notes, the order of the list and the refusals, with
    // one promise at each school.
    void recordPromise() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        const auto first =
            kitabora::recordPromise(stores, kNhh, u"stu-001"_s, u"Kevin Kamau Ndegwa"_s, 5000,
                                    u"2026-08-30"_s, u"Joseph Kamau"_s, u"  After harvest \n"_s);
        // A note of spaces alone becomes no note at all, not an empty string.
        const auto second =
            kitabora::recordPromise(stores, kMpa, u"stu-012"_s, u"Amina Hassan Omar"_s, 2000,
                                    u"2026-08-25"_s, u"Michael Maina"_s, u"   "_s);
        QVERIFY(first && second);
        QCOMPARE(first->id, u"prm-new-101"_s);
        // Like receipts, promise ids run on across schools: the second one is 102 although it is
        // the first for its school.
        QCOMPARE(second->id, u"prm-new-102"_s);
        QCOMPARE(first->madeOn, u"2026-08-13"_s);
        QCOMPARE(first->status, u"open"_s);
        QCOMPARE(first->note, std::optional<QString>(u"After harvest"_s));
        QCOMPARE(second->note, std::nullopt);
        QCOMPARE(stores.payments.promises.first().id, u"prm-new-102"_s);

        // Refusals change nothing.
        QVERIFY(!kitabora::recordPromise(stores, kNhh, u"stu-001"_s, u"K"_s, 0, u"2026-08-30"_s,
                                         u"B"_s));
        // An empty promised date is refused, as the state could not be judged without a day to
        // compare with.
        QVERIFY(
            !kitabora::recordPromise(stores, kNhh, u"stu-001"_s, u"K"_s, 100, QString(), u"B"_s));
        QCOMPARE(stores.payments.promises.size(), 2);
        // The next id is read from the promises that exist.
        stores.payments.promises.last().id = u"prm-new-150"_s;
        // The list now holds 150 and 102, and the highest plus one gives 151. The 150 sits on the
        // last, oldest entry, so reading the newest promise alone would give 103.
        QCOMPARE(nextPromiseId(stores), u"prm-new-151"_s);
    }

    // Invoices and receipts are stored out of date order on purpose, so the statement has to sort
    // them itself.
    void statementRunsInDateOrder() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // Term 1 of 2026 starts 2026-01-05 and term 2 on 2026-05-04 at this school.
        addInvoice(stores, kNhh, u"INV-T2"_s, u"stu-001"_s, 26000, 0, u"overdue"_s, u"2026-05-29"_s,
                   2);
        addInvoice(stores, kNhh, u"INV-T1"_s, u"stu-001"_s, 34800, 0, u"overdue"_s, u"2026-01-30"_s,
                   1);
        // The term start of 2019 is not available, so this bill is placed on its due date,
        // 2026-03-01, while the other two are placed on the first day of their term.
        addInvoice(stores, kNhh, u"INV-X"_s, u"stu-001"_s, 1000, 0, u"overdue"_s, u"2026-03-01"_s,
                   3, 2019);
        // This invoice and its receipt belong to another student and must appear in neither the
        // lines nor the balances.
        addInvoice(stores, kNhh, u"INV-OTHER"_s, u"stu-002"_s, 5000, 0, u"overdue"_s,
                   u"2026-01-30"_s, 1);
        // Adds a receipt directly, because recordPayment would date it today and these need days
        // of their own.
        const auto pay = [&](const QString& no, qint64 amount, const QString& date,
                             const QString& method, const QString& ref) {
            Payment p;
            p.id = u"pay-"_s + QString::number(stores.payments.payments.size());
            p.schoolId = kNhh;
            // The number comes from the list size before the append, so the three receipts become
            // 8800, 8801 and 8802 in the order of the calls.
            p.receiptNo = u"RCT-"_s + QString::number(8800 + stores.payments.payments.size());
            p.invoiceNo = no;
            p.amount = amount;
            p.date = date;
            p.method = method;
            p.reference = ref;
            stores.payments.payments.append(p);
        };
        pay(u"INV-T2"_s, 6000, u"2026-05-04"_s, u"M-Pesa"_s,
            u"SHG4TX91QK"_s); // on the term's first day
        pay(u"INV-T1"_s, 34800, u"2026-01-20"_s, u"Bank Transfer"_s, u"FT123"_s);
        pay(u"INV-OTHER"_s, 5000, u"2026-01-21"_s, u"Cash"_s, u"—"_s);

        const QList<StatementLine> lines = studentStatement(stores, kNhh, u"stu-001"_s);
        QStringList labels;
        QList<qint64> balances;
        // Lines are flattened into text and numbers so that order, wording and running balance can
        // each be compared in one go.
        for (const StatementLine& l : lines) {
            labels.append(l.date + u' ' + l.label);
            balances.append(l.balance);
        }
        // On 2026-05-04 a bill and a receipt share the date and the bill comes first. Otherwise
        // the balance would dip before the debt it pays is shown.
        QCOMPARE(labels, (QStringList{u"2026-01-05 INV-T1 — Term 1 2026 billed"_s,
                                      u"2026-01-20 RCT-8801 — Bank Transfer · FT123"_s,
                                      u"2026-03-01 INV-X — Term 3 2019 billed"_s,
                                      u"2026-05-04 INV-T2 — Term 2 2026 billed"_s,
                                      u"2026-05-04 RCT-8800 — M-Pesa · SHG4TX91QK"_s}));
        // The running balance is 34,800, then 0 after the full payment, 1,000 with INV-X, 27,000
        // with the next 26,000 bill and 21,000 after paying 6,000.
        QCOMPARE(balances, (QList<qint64>{34800, 0, 1000, 27000, 21000}));
        QCOMPARE(lines.first().debit, std::optional<qint64>(34800));
        // A line fills either debit or credit and leaves the other empty instead of 0.
        QCOMPARE(lines.first().credit, std::nullopt);
        QCOMPARE(lines.at(1).credit, std::optional<qint64>(34800));
        // An unknown student gives an empty statement and not an error.
        QVERIFY(studentStatement(stores, kNhh, u"stu-404"_s).isEmpty());
    }

    // Follows an overpayment through its whole life: it becomes credit, and the next invoice then
    // uses that credit up.
    void overpaymentIsKeptAsCredit() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-T2"_s, u"stu-001"_s, 26000, 13500, u"partial"_s,
                   u"2026-05-29"_s);
        // The 13,500 already paid needs a receipt of its own, because the statement adds up
        // receipts and does not read the invoice's paid amount. Without it the balances checked
        // below would be 13,500 too high.
        Payment earlier;
        earlier.id = u"pay-1"_s;
        earlier.schoolId = kNhh;
        earlier.receiptNo = u"RCT-8841"_s;
        earlier.invoiceNo = u"INV-T2"_s;
        earlier.amount = 13500;
        earlier.method = u"Cash"_s;
        earlier.reference = u"—"_s;
        earlier.date = u"2026-06-02"_s;
        stores.payments.payments.append(earlier);
        setBalance(stores, kNhh, u"stu-001"_s, 12500);

        const auto p = recordPayment(stores, kNhh, u"INV-T2"_s, 20000, u"M-Pesa"_s, u"SHF8WN24KT"_s,
                                     u"Bursar"_s);
        QCOMPARE(p->amount, 20000); // the receipt keeps every shilling
        // The invoice takes just the 12,500 it still needed, so paid never passes the billed
        // amount here.
        QCOMPARE(stores.fees.invoices.first().paid, 26000);
        QCOMPARE(stores.fees.invoices.first().status, u"paid"_s);
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), 0.0);
        // 20,000 - 12,500 = 7,500 is left for later.
        QCOMPARE(studentCredit(stores, kNhh, u"stu-001"_s), 7500);
        // The credit entry names the invoice and the receipt it came from, so its origin can be
        // traced.
        QCOMPARE(creditsFor(stores, kNhh, u"stu-001"_s),
                 (QList<FeeCredit>{{u"crd-new-1"_s, kNhh, u"stu-001"_s, u"Kevin Kamau Ndegwa"_s,
                                    7500, u"2026-08-13"_s, u"INV-T2"_s, u"RCT-9001"_s}}));
        // 26,000 - 13,500 - 20,000 = -7,500: a negative balance means that the school holds the
        // student's money.
        QCOMPARE(studentStatement(stores, kNhh, u"stu-001"_s).last().balance, -7500);

        // The next bill uses the credit up.
        Invoice next;
        next.schoolId = kNhh;
        next.invoiceNo = u"INV-T3"_s;
        next.studentId = u"stu-001"_s;
        next.studentName = u"Kevin Kamau Ndegwa"_s;
        next.term = 3;
        next.year = 2026;
        next.amount = 19000;
        next.dueDate = u"2026-09-25"_s;
        // Raising the invoice is what applies the credit; paid and status are not set by the
        // caller.
        const auto raised = raiseInvoice(stores, next);
        QVERIFY(raised);
        QCOMPARE(raised->paid, 7500);
        QCOMPARE(raised->status, u"partial"_s);
        QCOMPARE(raised->id, u"inv-new-INV-T3"_s);
        // The stored invoice must equal the returned one, with the credit already in it, and stand
        // first in the list.
        QCOMPARE(stores.fees.invoices.first(), *raised);
        QCOMPARE(creditAppliedTo(stores, *raised), 7500);
        // Credit is used up by a second, negative entry instead of by editing the first, so the
        // history stays and the sum comes to 0.
        QCOMPARE(creditsFor(stores, kNhh).first().amount, -7500);
        QCOMPARE(creditsFor(stores, kNhh).first().id, u"crd-new-2"_s);
        // No money came in when the credit was applied, so there is no receipt to name.
        QCOMPARE(creditsFor(stores, kNhh).first().receiptNo, std::nullopt);
        QCOMPARE(studentCredit(stores, kNhh, u"stu-001"_s), 0);
        // 19,000 billed less 7,500 of credit leaves 11,500 to pay.
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), 11500.0);
        // The statement reaches the same figure from bills and receipts: 45,000 - 33,500 = 11,500.
        // Listing the applied credit as a further payment would count the 7,500 twice.
        QCOMPARE(studentStatement(stores, kNhh, u"stu-001"_s).last().balance, 11500);
    }

    void overpaymentWithAnotherInvoiceOwing() {
        // The fee balance keeps agreeing with the invoices: the other invoice
        // is still owed and the excess waits as credit.
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-A"_s, u"stu-001"_s, 10000, 0, u"overdue"_s, u"2026-05-29"_s);
        addInvoice(stores, kNhh, u"INV-B"_s, u"stu-001"_s, 5000, 0, u"overdue"_s, u"2026-06-29"_s);
        setBalance(stores, kNhh, u"stu-001"_s, 15000);
        // INV-A needs 10,000 of the 12,000. The remaining 2,000 does not flow into INV-B, so the
        // fee balance still shows the full 5,000 for it.
        QVERIFY(recordPayment(stores, kNhh, u"INV-A"_s, 12000, u"Cash"_s, {}, u"Bursar"_s));
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), 5000.0);
        QCOMPARE(studentCredit(stores, kNhh, u"stu-001"_s), 2000);
        // The statement nets both sides, 15,000 billed less 12,000 received, which is the 5,000
        // owed minus the 2,000 of credit.
        QCOMPARE(studentStatement(stores, kNhh, u"stu-001"_s).last().balance, 3000);
    }

    void raiseInvoiceRefusals() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-A"_s, u"stu-001"_s, 10000, 0, u"overdue"_s, u"2026-05-29"_s);
        // One invoice object is reused, changed between calls so that each refusal has a single
        // cause.
        Invoice inv;
        inv.schoolId = kNhh;
        inv.invoiceNo = u"INV-B"_s;
        inv.studentId = u"stu-001"_s;
        inv.amount = 5000;
        QVERIFY(raiseInvoice(stores, inv));
        // With no credit to draw on, a new invoice starts as pending.
        QCOMPARE(stores.fees.invoices.first().status, u"pending"_s);
        QVERIFY(!raiseInvoice(stores, inv)); // the number is taken
        // A fresh number is needed here, or the duplicate would hide whether the unknown student
        // is refused.
        inv.invoiceNo = u"INV-C"_s;
        inv.studentId = u"stu-404"_s;
        QVERIFY(!raiseInvoice(stores, inv));
        // The valid student is put back so that the zero amount is the only thing wrong.
        inv.studentId = u"stu-001"_s;
        inv.amount = 0;
        QVERIFY(!raiseInvoice(stores, inv));
        // Only INV-A and the first INV-B are held, so none of the three refusals left anything
        // behind.
        QCOMPARE(stores.fees.invoices.size(), 2);
    }

    void selectorsFilter() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-A"_s, u"stu-001"_s, 10000, 0, u"overdue"_s, u"2026-05-29"_s);
        addInvoice(stores, kNhh, u"INV-B"_s, u"stu-002"_s, 10000, 0, u"overdue"_s, u"2026-05-29"_s);
        // The amounts 100, 200 and 300 differ so that each receipt can be recognised in the
        // filtered lists.
        recordPayment(stores, kNhh, u"INV-A"_s, 100, u"Cash"_s, {}, u"B"_s);
        recordPayment(stores, kNhh, u"INV-B"_s, 200, u"Cash"_s, {}, u"B"_s);
        recordPayment(stores, kNhh, u"INV-A"_s, 300, u"Cash"_s, {}, u"B"_s);
        QCOMPARE(paymentsFor(stores, kNhh).size(), 3);
        // The optional third argument narrows the list to one invoice, or to one student for
        // promises; left out, it gives the whole school.
        const QList<Payment> a = paymentsFor(stores, kNhh, u"INV-A"_s);
        QCOMPARE(a.size(), 2);
        QCOMPARE(a.first().amount, 300); // store order: newest first
        QVERIFY(paymentsFor(stores, kMpa).isEmpty());
        kitabora::recordPromise(stores, kNhh, u"stu-001"_s, u"K"_s, 100, u"2026-09-01"_s, u"B"_s);
        kitabora::recordPromise(stores, kNhh, u"stu-002"_s, u"C"_s, 100, u"2026-09-01"_s, u"B"_s);
        QCOMPARE(promisesFor(stores, kNhh).size(), 2);
        QCOMPARE(promisesFor(stores, kNhh, u"stu-002"_s).size(), 1);
        QVERIFY(promisesFor(stores, kMpa).isEmpty());
    }
};

// QTest runs the private slots in the order they are declared and skips the _data ones, which only
// feed the slot of the same name.
QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
