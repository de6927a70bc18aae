/*
 * Tests the arithmetic behind bills and spending: percentages, rounding to whole shillings, totals
 * per school and term, boarding charges, residence, invoice numbering and labels. Table-driven
 * slots take their rows from the matching _data function, while the others set up one small ledger
 * by hand. Slots that need an exact ledger call clearFinance first and then add their own
 * invoices, so the expected sums can be worked out from the lines above them. Records of a second
 * school are often mixed in to show that they stay out of the result.
 */
#include "core/finance/invoicing.h"

#include "core/finance/spending.h"
#include "core/util/money.h"
#include "financefixture.h"

#include <QTest>

using namespace kitabora;
using namespace kitabora::fixture;
using namespace Qt::StringLiterals;

// Several slots share their name with the library function they test. Inside the class the plain
// name finds the slot, so those calls are qualified with kitabora::.
class TestInvoicing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before percentages() and then runs that slot once per row. Column names
    // and types must agree with its QFETCH lines, or the fetch aborts the test.
    void percentages_data() {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<double>("percent");
        // 262,400 / 291,000 is 90.17 percent, which rounds to 90.2.
        QTest::newRow("the history's first term") << qint64(262400) << qint64(291000) << 90.2;
        // 1 / 16 is exactly 6.25 percent, a true tie at one decimal, and it must go up to 6.3.
        QTest::newRow("a half tenth goes up") << qint64(1) << qint64(16) << 6.3;
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << 66.7;
        QTest::newRow("one third") << qint64(1) << qint64(3) << 33.3;
        QTest::newRow("all") << qint64(291000) << qint64(291000) << 100.0;
        // A whole of zero gives 0.0 instead of a division by zero, even when something was paid.
        QTest::newRow("nothing billed") << qint64(5000) << qint64(0) << 0.0;
        // Scaling matters at this size: the part times 1,000 is about 5.0e18 and fits in a qint64,
        // whose limit is about 9.2e18, while times 2,000 would overflow.
        QTest::newRow("totals beyond any school's")
            << qint64(5'000'000'000'000'001) << qint64(8'000'000'000'000'000) << 62.5;
        // The part is slightly smaller than the whole, yet the nearest tenth of a percent is
        // 100.0.
        QTest::newRow("large totals stay in range")
            << qint64(900'000'000'000'001) << qint64(900'000'000'000'003) << 100.0;
    }

    void percentages() {
        QFETCH(qint64, part);
        QFETCH(qint64, whole);
        QFETCH(double, percent);
        QCOMPARE(percentOneDecimal(part, whole), percent);
    }

    void wholeShillings_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("shillings");
        QTest::newRow("whole") << 18500.0 << qint64(18500);
        // Halves such as 84000.5 are exact in binary, so these rows test the tie rule itself and
        // not a representation error.
        QTest::newRow("half away from zero") << 84000.5 << qint64(84001);
        QTest::newRow("negative half") << -2.5 << qint64(-3);
        // Converting NaN or an out-of-range double to an integer is undefined in C++, so both need
        // an answer of their own: 0 for NaN and the kMaxMoney ceiling for a huge value.
        QTest::newRow("not a number") << qQNaN() << qint64(0);
        QTest::newRow("absurd") << 1e300 << kMaxMoney;
    }

    void wholeShillings() {
        QFETCH(double, value);
        QFETCH(qint64, shillings);
        QCOMPARE(kitabora::wholeShillings(value), shillings);
    }

    void figuresOfASchoolWithoutInvoices() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // Without invoices the figures equal a default-constructed value, and the rate is 0.0
        // although there is nothing to divide by.
        QCOMPARE(financeFigures(stores, kNhh), FinanceFigures{});
        QCOMPARE(collectionRate(stores, kNhh), 0.0);
        QCOMPARE(outstandingTotal(stores, kNhh), 0);
    }

    void figuresAddUpExactly() {
        // Thousands of invoices with amounts no binary fraction holds exactly
        // once divided: every total is exact and the rate comes from integers.
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // Each invoice leaves 33,333 - 11,111 = 22,222 owing. Over 5,000 of them that is
        // 55,555,000 collected and 111,110,000 outstanding, a rate of 33.3 percent.
        for (int i = 0; i < 5000; ++i)
            addInvoice(stores, kNhh, u"INV-"_s + QString::number(i), u"stu-001"_s, 33333, 11111,
                       u"partial"_s, u"2026-05-29"_s);
        addInvoice(stores, kMpa, u"MPA-INV-1"_s, u"stu-012"_s, 1000, 0, u"overdue"_s,
                   u"2026-05-29"_s);
        Expense e{u"e1"_s,    kNhh,  u"2026-08-01"_s, u"Catering"_s,
                  u"Maize"_s, 84000, u"—"_s,          u"pending-approval"_s};
        // The same expense is stored twice and the second copy is moved to the other school, so a
        // total of 168,000 would mean the school filter is missing.
        stores.expenses.expenses = {e, e};
        stores.expenses.expenses[1].schoolId = kMpa;

        const FinanceFigures f = financeFigures(stores, kNhh);
        QCOMPARE(f.collected, qint64(5000) * 11111);
        QCOMPARE(f.outstanding, qint64(5000) * 22222);
        QCOMPARE(f.collectionRate, 33.3);
        QCOMPARE(f.expenses, 84000); // pending approval counts too
        QCOMPARE(collectedTotal(stores, kNhh), f.collected);
        QCOMPARE(outstandingTotal(stores, kMpa), 1000);
    }

    void termCollection_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("hasPrevious");
        QTest::addColumn<double>("previousRate");
        // The rate of 90.2 comes from the stored history of term 1, not from the term 1 invoice
        // added in the test, which has nothing paid.
        QTest::newRow("second term looks back at the first") << kNhh << 2 << 2026 << true << 90.2;
        // History holds this very term, but a previous term must come before the one asked for, so
        // there is none.
        QTest::newRow("the first term is not strictly earlier than itself")
            << kNhh << 1 << 2026 << false << 0.0;
        QTest::newRow("a later year") << kMpa << 1 << 2027 << true << 93.4;
        QTest::newRow("a school without history") << u"sch-lrg"_s << 2 << 2026 << false << 0.0;
    }

    void termCollection() {
        QFETCH(QString, schoolId);
        QFETCH(int, term);
        QFETCH(int, year);
        QFETCH(bool, hasPrevious);
        QFETCH(double, previousRate);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // Invoices A and B make up term 2: 30,000 + 10,000 expected and 20,000 + 10,000 collected,
        // which is 75 percent. C belongs to term 1 and would spoil both sums if the term were
        // ignored.
        addInvoice(stores, kNhh, u"A"_s, u"stu-001"_s, 30000, 20000, u"partial"_s, u"2026-05-29"_s,
                   2, 2026);
        addInvoice(stores, kNhh, u"B"_s, u"stu-002"_s, 10000, 10000, u"paid"_s, u"2026-05-29"_s, 2,
                   2026);
        addInvoice(stores, kNhh, u"C"_s, u"stu-002"_s, 99999, 0, u"overdue"_s, u"2026-01-30"_s, 1,
                   2026);

        const TermCollection tc = kitabora::termCollection(stores, schoolId, term, year);
        // Term and year are echoed back even for a school that has no invoices in that term.
        QCOMPARE(tc.current.term, term);
        QCOMPARE(tc.current.year, year);
        QCOMPARE(tc.previous.has_value(), hasPrevious);
        if (hasPrevious)
            QCOMPARE(tc.previous->rate, previousRate);
        // The amounts are checked for one row only, since the invoices above were made for that
        // school and term.
        if (schoolId == kNhh && term == 2) {
            QCOMPARE(tc.current.expected, 40000);
            QCOMPARE(tc.current.collected, 30000);
            QCOMPARE(tc.current.rate, 75.0);
            QCOMPARE(tc.previous->expected, 291000);
            QCOMPARE(tc.previous->collected, 262400);
        }
    }

    void boardingCharge() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // Items for boarders add up to 14,000 + 1,500 = 15,500. Tuition has no appliesTo and
        // Transport is for day students, so neither belongs in the boarding charge.
        FeeStructure f{u"fs-1"_s,
                       kNhh,
                       u"Form 4"_s,
                       2,
                       2026,
                       {{u"Tuition"_s, 8500, std::nullopt},
                        {u"Boarding"_s, 14000, u"boarder"_s},
                        {u"Boarding Activities"_s, 1500, u"boarder"_s},
                        {u"Transport"_s, 999, u"day"_s}}};
        stores.fees.structures.append(f);
        // The copy has the same school, class, term and year. Reading it instead would give 1, and
        // merging the two would give 15,501.
        FeeStructure later = f;
        later.id = u"fs-2"_s;
        later.items = {{u"Boarding"_s, 1, u"boarder"_s}};
        stores.fees.structures.append(later); // the first in store order wins
        FeeStructure primary = f;
        primary.id = u"fs-3"_s;
        primary.schoolId = kMpa;
        primary.className = u"Grade 6"_s;
        stores.fees.structures.append(primary);

        QCOMPARE(boardingChargeFor(stores, kNhh, u"Form 4"_s, 2, 2026),
                 (BoardingCharge{true, 15500, {}}));
        // A term without a structure is reported as not known, with a reason, so that callers can
        // tell it from a real charge of 0.
        QCOMPARE(boardingChargeFor(stores, kNhh, u"Form 4"_s, 3, 2026),
                 (BoardingCharge{false, 0, u"no-fee-structure"_s}));
        // Boarding off: known and nothing, whatever the structure says.
        QCOMPARE(boardingChargeFor(stores, kMpa, u"Grade 6"_s, 2, 2026),
                 (BoardingCharge{true, 0, {}}));
        // The total takes in each item whoever it applies to: 8,500 + 14,000 + 1,500 + 999.
        QCOMPARE(feeStructureTotal(f), 24999);
        QCOMPARE(feeStructuresFor(stores, kNhh).size(), 2);
    }

    void effectiveResidence() {
        Stores stores = Stores::demonstration();
        QCOMPARE(kitabora::effectiveResidence(stores, *studentById(stores, kNhh, u"stu-001"_s)),
                 u"boarder"_s);
        QCOMPARE(kitabora::effectiveResidence(stores, *studentById(stores, kNhh, u"stu-002"_s)),
                 u"day"_s);
        // This is a copy, so changing its residence leaves the store alone; the function judges
        // the student it is handed and uses the stores for the school's settings.
        Student s = *studentById(stores, kMpa, u"stu-012"_s);
        s.residence = u"boarder"_s; // boarding is off at this school
        QCOMPARE(kitabora::effectiveResidence(stores, s), u"day"_s);
        s = *studentById(stores, kNhh, u"stu-001"_s);
        // A student with no recorded residence counts as a day student, even where boarding is
        // offered.
        s.residence.reset();
        QCOMPARE(kitabora::effectiveResidence(stores, s), u"day"_s);
    }

    void nextInvoiceNo_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("next");
        QTest::newRow("no invoices") << QStringList() << u"INV-2026-0001"_s;
        // The highest number decides, here 0412, and the prefix and the zero padding are carried
        // over to the next one.
        QTest::newRow("year form")
            << QStringList{u"INV-2026-0412"_s, u"INV-2026-0301"_s} << u"INV-2026-0413"_s;
        QTest::newRow("school prefix") << QStringList{u"MPA-INV-0201"_s} << u"MPA-INV-0202"_s;
        // Four digits are a minimum width: 9999 is followed by 10000 and does not wrap.
        QTest::newRow("widens past its digits")
            << QStringList{u"LRG-INV-9999"_s} << u"LRG-INV-10000"_s;
        QTest::newRow("numbers without digits are skipped")
            << QStringList{u"DRAFT"_s, u"MPA-INV-0007"_s} << u"MPA-INV-0008"_s;
    }

    void nextInvoiceNo() {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        for (const QString& no : existing)
            addInvoice(stores, kNhh, no, u"stu-001"_s, 1000, 0, u"pending"_s, u"2026-09-01"_s);
        // The other school holds a higher number of the same form. If it were counted, the
        // year-form row would give INV-2026-5001.
        addInvoice(stores, kMpa, u"INV-2026-5000"_s, u"stu-012"_s, 1000, 0, u"pending"_s,
                   u"2026-09-01"_s);
        QCOMPARE(kitabora::nextInvoiceNo(stores, kNhh), next);
    }

    void labels() {
        QCOMPARE(invoiceStatusLabel(u"paid"_s), u"Paid"_s);
        QCOMPARE(invoiceStatusLabel(u"partial"_s), u"Partial"_s);
        QCOMPARE(invoiceStatusLabel(u"pending"_s), u"Pending"_s);
        QCOMPARE(invoiceStatusLabel(u"overdue"_s), u"Overdue"_s);
        // The stored value has a hyphen and small letters, so this label must both split and
        // capitalise the words.
        QCOMPARE(expenseStatusLabel(u"pending-approval"_s), u"Pending Approval"_s);
        QCOMPARE(expenseStatusLabel(u"approved"_s), u"Approved"_s);
        QCOMPARE(expenseStatusLabel(u"paid"_s), u"Paid"_s);
        QCOMPARE(capitalised(u"bursary"_s), u"Bursary"_s);
        QCOMPARE(capitalised(u"ended"_s), u"Ended"_s);
    }

    void spendingIsPerSchool() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        stores.expenses.expenses = {
            {u"e1"_s, kNhh, u"2026-08-01"_s, u"Catering"_s, u"Maize"_s, 1000, u"Margaret Kariuki"_s,
             u"paid"_s},
            {u"e2"_s, kMpa, u"2026-08-02"_s, u"Academic"_s, u"Books"_s, 200, u"—"_s,
             u"pending-approval"_s},
            {u"e3"_s, kNhh, u"2026-08-03"_s, u"Utilities"_s, u"Water"_s, 30, u"—"_s,
             u"pending-approval"_s},
        };
        stores.expenses.scholarships = {
            {u"s1"_s, kNhh, u"Elimu"_s, u"Fund"_s, u"Cynthia Wanjiku Mwangi"_s, u"Form 4"_s,
             u"scholarship"_s, 12000, 2, u"active"_s},
        };
        const QList<Expense> nhh = expensesFor(stores, kNhh);
        QCOMPARE(nhh.size(), 2);
        QCOMPARE(nhh.last().approvedBy, u"—"_s);
        // Paid and pending expenses both count, 1,000 + 30, while the other school's 200 stays
        // out.
        QCOMPARE(expenseTotal(stores, kNhh), 1030);
        QCOMPARE(scholarshipsFor(stores, kNhh).size(), 1);
        QVERIFY(scholarshipsFor(stores, kMpa).isEmpty());
    }
};

// The macro defines main(), so each of these test files has to be built as its own executable.
QTEST_GUILESS_MAIN(TestInvoicing)
#include "tst_invoicing.moc"
