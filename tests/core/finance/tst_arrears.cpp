/*
 * Checks how unpaid invoices become arrears lines per student, and how those lines feed the class
 * totals and the school summary. Each test that uses a store takes a new demonstration one and
 * clears its finance records, so the ledger holds just the invoices and promises the test adds.
 * Students, terms and settings stay, because lines take names, guardians and the exam threshold
 * from them. The expected ages and broken promises assume that today is 13 August 2026. Invoice
 * amounts are whole shillings here.
 */
#include "core/finance/arrears.h"

#include "core/finance/ledger.h"
#include "core/util/calendar.h"
#include "financefixture.h"

#include <QTest>

using namespace kitabora;
using namespace kitabora::fixture;
using namespace Qt::StringLiterals;

class TestArrears : public QObject {
    Q_OBJECT

private:
    // The id joins student and date, so two promises by one student for the same day would share
    // it. School and amount are fixed because the tests vary just the student, the status and the
    // date.
    static PaymentPromise promiseOf(const QString& studentId, const QString& status,
                                    const QString& promisedDate) {
        PaymentPromise p;
        p.id = u"prm-"_s + studentId + promisedDate;
        p.schoolId = kNhh;
        p.studentId = studentId;
        p.amount = 1000;
        p.promisedDate = promisedDate;
        p.status = status;
        return p;
    }

private Q_SLOTS:
    void agesFallIntoBuckets_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("30") << 30 << u"0-30"_s;
        QTest::newRow("31") << 31 << u"31-60"_s;
        QTest::newRow("60") << 60 << u"31-60"_s;
        QTest::newRow("61") << 61 << u"61-90"_s;
        QTest::newRow("90") << 90 << u"61-90"_s;
        QTest::newRow("91") << 91 << u"90+"_s;
        QTest::newRow("due today") << 0 << u"0-30"_s;
        // A due date still ahead counts as 0 days overdue and falls in the first bucket.
        QTest::newRow("not yet due") << -19 << u"0-30"_s;
    }

    void agesFallIntoBuckets() {
        QFETCH(int, days);
        QFETCH(QString, bucket);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // The due date is counted back from today. For -19 it moves forward to 1 September, which
        // must give 0 days and not a negative age.
        addInvoice(stores, kNhh, u"INV-1"_s, u"stu-001"_s, 26000, 0, u"overdue"_s,
                   addDays(u"2026-08-13", -days));
        const QList<ArrearsLine> lines = arrearsList(stores, kNhh);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().daysOverdue, std::max(0, days));
        QCOMPARE(lines.first().bucket, bucket);
        // ageBucket is also called directly with the clamped age, so the line and the function
        // cannot drift apart at a boundary.
        QCOMPARE(ageBucket(std::max(0, days)), bucket);
    }

    void dayCountReadsTheDatePart() {
        // The time of day is ignored: 1 to 13 August is 12 days even though the start is in the
        // evening. A later start or an empty date gives 0.
        QCOMPARE(dayCount(u"2026-08-01 18:40", u"2026-08-13"), 12);
        QCOMPARE(dayCount(u"2026-09-01", u"2026-08-13"), 0);
        QCOMPARE(dayCount(u"", u"2026-08-13"), 0);
        QCOMPARE(ageBuckets(), (QStringList{u"0-30"_s, u"31-60"_s, u"61-90"_s, u"90+"_s}));
    }

    void examClearanceThresholdIsInclusive_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("exactly the threshold") << true << qint64(20000) << true;
        QTest::newRow("a shilling short") << true << qint64(19999) << false;
        QTest::newRow("clearance off") << false << qint64(50000) << false;
    }

    void examClearanceThresholdIsInclusive() {
        QFETCH(bool, enabled);
        QFETCH(qint64, balance);
        QFETCH(bool, flagged);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // The settings are read, changed and written back whole, so the school's other settings
        // keep their values.
        SchoolSettings settings = schoolSettings(stores, kNhh);
        settings.examClearance = {enabled, 20000};
        setSchoolSettings(stores, kNhh, settings);
        // The balance is the sum over the student's outstanding invoices.
        addInvoice(stores, kNhh, u"INV-1"_s, u"stu-001"_s, balance - 1000, 0, u"overdue"_s,
                   u"2026-06-01"_s);
        addInvoice(stores, kNhh, u"INV-2"_s, u"stu-001"_s, 5000, 4000, u"partial"_s,
                   u"2026-05-01"_s);
        const ArrearsLine line = arrearsList(stores, kNhh).first();
        QCOMPARE(line.balance, balance);
        QCOMPARE(line.examFlagged, flagged);
        // INV-2 was added second but fell due first, so it leads the line's invoices and sets the
        // oldest due date.
        QCOMPARE(line.oldestDueDate, u"2026-05-01"_s);
        QCOMPARE(line.invoices.first().invoiceNo, u"INV-2"_s);
    }

    void promiseOfALine_data() {
        QTest::addColumn<QStringList>("promises"); // status@date
        QTest::addColumn<QString>("shown");
        // A promise stored as open counts as broken once its date has passed, and 12 August is one
        // day before today. A broken or open promise is shown ahead of a kept one, even when the
        // kept one comes first in the list.
        QTest::newRow("one broken, one kept")
            << QStringList{u"kept@2026-07-01"_s, u"open@2026-08-12"_s} << u"broken"_s;
        QTest::newRow("one open, one kept")
            << QStringList{u"kept@2026-07-01"_s, u"open@2026-08-20"_s} << u"open"_s;
        QTest::newRow("only kept") << QStringList{u"kept@2026-07-01"_s} << u"kept"_s;
        QTest::newRow("none") << QStringList() << QString();
    }

    void promiseOfALine() {
        QFETCH(QStringList, promises);
        QFETCH(QString, shown);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-1"_s, u"stu-001"_s, 26000, 0, u"overdue"_s, u"2026-06-01"_s);
        // Each entry is split at the @ into a status and a date.
        for (const QString& p : promises)
            stores.payments.promises.append(
                promiseOf(u"stu-001"_s, p.section(u'@', 0, 0), p.section(u'@', 1)));
        // Another student's overdue promise would show up as broken, most clearly in the row
        // without promises, if lines did not filter by student.
        stores.payments.promises.append(
            promiseOf(u"stu-002"_s, u"open"_s, u"2026-01-01"_s)); // someone else's
        const ArrearsLine line = arrearsList(stores, kNhh).first();
        // A line without promises has an empty optional, which is compared as an empty string.
        QCOMPARE(line.promise.value_or(QString()), shown);
    }

    void linesAreGroupedAndSorted() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // The invoices of stu-002 are split around others to test grouping: 10000 + (5000 - 3000)
        // = 12000. The paid invoice, the student missing from the register and the other school's
        // invoice must not make lines.
        addInvoice(stores, kNhh, u"A1"_s, u"stu-002"_s, 10000, 0, u"overdue"_s, u"2026-06-01"_s);
        addInvoice(stores, kNhh, u"B1"_s, u"stu-004"_s, 8000, 0, u"overdue"_s, u"2026-06-01"_s);
        addInvoice(stores, kNhh, u"C1"_s, u"stu-001"_s, 30000, 30000, u"paid"_s, u"2026-06-01"_s);
        addInvoice(stores, kNhh, u"A2"_s, u"stu-002"_s, 5000, 3000, u"partial"_s, u"2026-02-01"_s);
        addInvoice(stores, kNhh, u"D1"_s, u"stu-005"_s, 12000, 0, u"overdue"_s, u"2026-06-01"_s);
        addInvoice(stores, kNhh, u"X1"_s, u"stu-404"_s, 90000, 0, u"overdue"_s, u"2026-06-01"_s);
        addInvoice(stores, kMpa, u"M1"_s, u"stu-012"_s, 90000, 0, u"overdue"_s, u"2026-06-01"_s);

        const QList<ArrearsLine> lines = arrearsList(stores, kNhh);
        QStringList order;
        for (const ArrearsLine& l : lines)
            order.append(l.studentId + u':' + QString::number(l.balance));
        // Largest first; stu-002 and stu-005 owe the same and keep their first-seen order.
        QCOMPARE(order, (QStringList{u"stu-002:12000"_s, u"stu-005:12000"_s, u"stu-004:8000"_s}));
        const ArrearsLine& cynthia = lines.first();
        QCOMPARE(cynthia.studentName, u"Cynthia Wanjiku Mwangi"_s);
        QCOMPARE(cynthia.admissionNo, u"NHH/2023/027"_s);
        QCOMPARE(cynthia.stream, u"4 North"_s);
        QCOMPARE(cynthia.guardianName, u"Stephen Mwangi"_s);
        QCOMPARE(cynthia.guardianPhone, u"+254 711 562 390"_s);
        QCOMPARE(cynthia.invoices.size(), 2);
        QCOMPARE(cynthia.invoices.first().invoiceNo, u"A2"_s);
        // The age comes from the oldest unpaid invoice: 1 February to 13 August is 193 days. The
        // June invoice would give a smaller figure.
        QCOMPARE(cynthia.daysOverdue, 193);
        // A student missing from the register makes no line but still counts as outstanding.
        QCOMPARE(outstandingTotal(stores, kNhh), 12000 + 8000 + 12000 + 90000);

        // Form 4 joins stu-002 and stu-004 as 12000 + 8000 = 20000, and Form 3 has stu-005 alone.
        // The overload that takes the store must match the one that takes lines.
        QCOMPARE(arrearsByClass(lines),
                 (QList<ClassArrears>{{u"Form 4"_s, 2, 20000}, {u"Form 3"_s, 1, 12000}}));
        QCOMPARE(arrearsByClass(stores, kNhh), arrearsByClass(lines));
    }

    void lineWithoutGuardian() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        const Student admitted =
            admitStudent(stores, {kNhh, u"Neema Atieno"_s, u"NHH/2026/099"_s, u"F"_s, u"Form 1"_s,
                                  u"1 North"_s, u"A"_s, u"+254 700"_s, u"Aunt"_s});
        // This relies on admitStudent adding the new student at the end of the base list. The
        // local copy keeps its guardian, but just its id is used afterwards.
        stores.students.base.last().guardians.clear();
        // The due date is still ahead, yet the unpaid invoice already makes a line.
        addInvoice(stores, kNhh, u"N1"_s, admitted.id, 5000, 0, u"pending"_s, u"2026-09-01"_s);
        const ArrearsLine line = arrearsList(stores, kNhh).first();
        QCOMPARE(line.guardianName, u"—"_s);
        QCOMPARE(line.guardianPhone, u"—"_s);
    }

    void summary() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"A"_s, u"stu-001"_s, 20000, 15000, u"partial"_s, u"2026-06-01"_s);
        addInvoice(stores, kNhh, u"B"_s, u"stu-002"_s, 10000, 0, u"overdue"_s, u"2026-06-01"_s);
        // The last argument puts this invoice in Term 1, so it stays out of the current term's
        // expected amount but still counts in the total arrears.
        addInvoice(stores, kNhh, u"C"_s, u"stu-002"_s, 10000, 0, u"overdue"_s, u"2026-01-30"_s, 1);
        // Two of these open promises have dates before today and count as broken, while the one
        // for 30 August still has time.
        stores.payments.promises = {promiseOf(u"stu-001"_s, u"open"_s, u"2026-08-01"_s),
                                    promiseOf(u"stu-002"_s, u"open"_s, u"2026-08-30"_s),
                                    promiseOf(u"stu-404"_s, u"open"_s, u"2026-08-02"_s)};

        const ArrearsSummary s = arrearsSummary(stores, kNhh);
        QCOMPARE(s.termLabel, u"Term 2, 2026"_s);
        // Term 2 expects 20000 + 10000 and has collected 15000, which is 50 percent.
        QCOMPARE(s.expected, 30000);
        QCOMPARE(s.collected, 15000);
        QCOMPARE(s.rate, 50.0);
        // The earlier rate is not worked out from the Term 1 invoice above, which is wholly
        // unpaid. The trend is the current rate minus this one: 50.0 - 90.2 = -40.2.
        QCOMPARE(s.previousRate, std::optional<double>(90.2));
        QCOMPARE(s.previousTermLabel, std::optional<QString>(u"Term 1, 2026"_s));
        QCOMPARE(s.trend, std::optional<double>(-40.2));
        // Arrears span the terms: 5000 from stu-001 and 10000 twice from stu-002 make 25000, and
        // stu-002 is counted once among the students.
        QCOMPARE(s.arrearsTotal, 25000);
        QCOMPARE(s.studentsInArrears, 2);
        QCOMPARE(s.brokenPromises, 2); // every promise of the school, in the register or not
    }

    void summaryWithoutCurrentTerm() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // The terms are changed in place by reference, and just for this school, leaving it with
        // no current term.
        for (Term& t : stores.structure.terms)
            if (t.schoolId == kMpa)
                t.isCurrent = false;
        addInvoice(stores, kMpa, u"M"_s, u"stu-012"_s, 13300, 13300, u"paid"_s, u"2026-05-29"_s);
        const ArrearsSummary s = arrearsSummary(stores, kMpa);
        // With no term marked current, the summary must still settle on Term 2 of 2026 and find
        // the invoice there, instead of reporting nothing.
        QCOMPARE(s.term, 2);
        QCOMPARE(s.year, 2026);
        QCOMPARE(s.expected, 13300);
        QCOMPARE(s.trend, std::optional<double>(6.6)); // 100.0 against 93.4
        QCOMPARE(s.studentsInArrears, 0);
    }
};

// Unlike an appless main, this one creates a QCoreApplication, but it needs no display. The moc
// include after it supplies the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(TestArrears)
#include "tst_arrears.moc"
