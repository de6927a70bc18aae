/*
 * Checks the figures that conductSummary and conductProfile derive from conduct records: weekly
 * mean and spikes, category and month counts, rankings, streams, and the gaps between one
 * student's incidents. A test writes its records as short text lines, which parse turns into
 * records and load puts into a new demonstration store in place of its conduct list. The test then
 * asks for a summary or profile and compares it with fixed figures. load must run before the
 * query. No store is shared between tests, so their order does not matter.
 */
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"
#include "core/welfare/conductsummary.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;

// "2026-06-01 i" is an incident on that day, "m" a merit; an optional third
// word names the student (stu-001 by default) and a fourth the category.
QList<ConductRecord> parse(const QStringList& lines) {
    QList<ConductRecord> out;
    int n = 0;
    for (const QString& line : lines) {
        // The words are positional, so a category can only be given when the student is named too.
        // at() needs the index to exist, so a line must hold at least a date and a kind.
        const QStringList w = line.split(u' ');
        ConductRecord r;
        // Ids count from con-t1 in the order of the lines, before any sorting, so a test can
        // address a record by its line: con-t2 is the second one.
        r.id = u"con-t"_s + QString::number(++n);
        r.schoolId = kNhh;
        r.date = w.at(0);
        r.kind = w.at(1) == u"i" ? u"incident"_s : u"merit"_s;
        r.studentId = w.size() > 2 ? w.at(2) : u"stu-001"_s;
        r.category = w.size() > 3 ? w.at(3) : u"Lateness"_s;
        r.reportedBy = u"stf-003"_s;
        // Incidents start open and merits resolved, so the open count equals the incident count
        // until a test resolves a record.
        r.status = r.kind == u"merit" ? u"resolved"_s : u"open"_s;
        out.append(r);
    }
    return out;
}

// Replaces the whole conduct list, so a second call would not add to the first. parse sets only
// ids for the student and the reporter; completeConductRecords gets the students and staff those
// ids refer to.
void load(Stores& stores, const QStringList& lines) {
    stores.conduct.records =
        completeConductRecords(parse(lines), allStudents(stores), stores.staff.members);
    stores.conduct.built = true;
}

// n incidents dated on the Tuesday of the week starting `monday`.
QStringList week(const QString& monday, int incidents, int merits = 0) {
    // A Tuesday makes the summary work back to the Monday itself: 2026-06-01 gives records dated
    // 2026-06-02, yet the week must be reported as 2026-06-01.
    const QString day = QDate::fromString(monday, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    QStringList out;
    for (int i = 0; i < incidents; ++i)
        out << day + u" i";
    for (int i = 0; i < merits; ++i)
        out << day + u" m";
    return out;
}

} // namespace

class TestConductSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The mean and the deviation run over the weeks that hold at least one record, dividing by the
    // number of weeks. In the last row the counts 0, 4, 6 and 7 give a mean of 4.25 and a
    // deviation of 2.68, so the threshold is 6.93; the columns hold both figures rounded to one
    // decimal.
    void weeklySpikes_data() {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("stddev");
        QTest::addColumn<QStringList>("spikes");

        QTest::newRow("no record") << QStringList() << 0.0 << 0.0 << QStringList();
        // With a single week the mean is that week's own count, so 6 cannot exceed 6 + 0.
        QTest::newRow("one week in range: no deviation, no spike")
            << week(u"2026-06-01"_s, 6) << 6.0 << 0.0 << QStringList();
        // The counts are 0 and 2, so the mean and deviation are both 1 and the threshold is 2. The
        // second week only reaches it, and a spike has to be above it.
        QTest::newRow("a merit-only week counts as 0; exactly mean + stddev is no spike")
            << (week(u"2026-06-01"_s, 0, 2) + week(u"2026-06-08"_s, 2)) << 1.0 << 1.0
            << QStringList();
        // The counts are 1, 1, 1 and 5: mean 2, squared deviations 12 / 4 = 3, root 1.73. The
        // threshold of 3.73 leaves only the 5. Counting the empty weeks of June as 0 would lower
        // the mean and fail the row.
        QTest::newRow("weeks with no record at all do not count")
            << (week(u"2026-06-01"_s, 1) + week(u"2026-06-29"_s, 1) + week(u"2026-07-06"_s, 1) +
                week(u"2026-07-13"_s, 5))
            << 2.0 << 1.7 << QStringList{u"2026-07-13"_s};
        // Unrounded the threshold is 6.93, so 7 spikes, although the rounded
        // figures shown (4.3 + 2.7) add up to exactly 7.
        QTest::newRow("compared unrounded")
            << (week(u"2026-06-01"_s, 0, 1) + week(u"2026-06-08"_s, 4) + week(u"2026-06-15"_s, 6) +
                week(u"2026-06-22"_s, 7))
            << 4.3 << 2.7 << QStringList{u"2026-06-22"_s};
    }

    void weeklySpikes() {
        QFETCH(QStringList, records);
        QFETCH(double, mean);
        QFETCH(double, stddev);
        QFETCH(QStringList, spikes);
        Stores stores = Stores::demonstration();
        load(stores, records);
        const ConductSummary s = conductSummary(stores, kNhh);
        // QCOMPARE allows doubles a tiny relative difference, which is enough for 1.7 but leaves
        // no room around 0.0: those rows need an exact zero.
        QCOMPARE(s.weeklyMean, mean);
        QCOMPARE(s.weeklyStddev, stddev);
        QStringList spiking;
        for (const ConductWeek& w : s.byWeek) {
            if (w.spike)
                spiking << w.weekStart;
            // The label is the week start without its year, as 06-01 for 2026-06-01.
            QCOMPARE(w.label, w.weekStart.mid(5));
        }
        QCOMPARE(spiking, spikes);
    }

    // The records are loaded out of order and include two Sundays, the last day of a Monday week.
    // 2026-05-31 therefore falls in the week of 2026-05-25, and the empty weeks of June and July
    // get no entry. All three weeks have one incident, so none is above the mean.
    void weeksStartOnMondayAndSortAscending() {
        Stores stores = Stores::demonstration();
        // Sunday 2026-08-09 belongs to the week of Monday 2026-08-03.
        load(stores, {u"2026-08-10 i"_s, u"2026-08-09 m"_s, u"2026-08-03 i"_s, u"2026-05-31 i"_s});
        const QList<ConductWeek> weeks = conductSummary(stores, kNhh).byWeek;
        QCOMPARE(weeks.size(), 3);
        QCOMPARE(weeks[0], (ConductWeek{u"2026-05-25"_s, u"05-25"_s, 1, 0, false}));
        QCOMPARE(weeks[1], (ConductWeek{u"2026-08-03"_s, u"08-03"_s, 1, 1, false}));
        QCOMPARE(weeks[2], (ConductWeek{u"2026-08-10"_s, u"08-10"_s, 1, 0, false}));
    }

    void countsCategoriesAndMonths() {
        Stores stores = Stores::demonstration();
        load(stores, {u"2026-06-03 i stu-001 Uniform"_s, u"2026-06-04 i stu-004 Bullying"_s,
                      u"2026-08-05 i stu-004 Uniform"_s, u"2026-08-06 i stu-001 Bullying"_s,
                      u"2026-08-07 i stu-002 Lateness"_s, u"2026-05-20 m stu-002 Commendation"_s,
                      u"2026-06-01 i stu-012 Uniform"_s /* another school */});
        // Six of the seven records belong to this school; the one for stu-012 must be missing from
        // all the counts below.
        const ConductSummary s = conductSummary(stores, kNhh);
        QCOMPARE(s.scopeLabel, u"Whole school"_s);
        QCOMPARE(s.totalIncidents, 5);
        QCOMPARE(s.totalMerits, 1);
        QCOMPARE(s.openIncidents, 5);
        QCOMPARE(s.studentsWithIncidents, 3);
        // Ties alphabetical; merits never counted as categories.
        QCOMPARE(s.byCategory, (QList<ConductCategoryCount>{
                                   {u"Bullying"_s, 2}, {u"Uniform"_s, 2}, {u"Lateness"_s, 1}}));
        // July has no record and so no entry, while May is listed for its merit alone.
        QCOMPARE(s.byMonth, (QList<ConductMonth>{{u"2026-05"_s, u"May 26"_s, 0, 1},
                                                 {u"2026-06"_s, u"Jun 26"_s, 2, 0},
                                                 {u"2026-08"_s, u"Aug 26"_s, 3, 0}}));
        // Kevin and Sharon tie on two incidents: alphabetical by name.
        QCOMPARE(s.topStudents,
                 (QList<ConductStudentCount>{
                     {u"stu-001"_s, u"Kevin Kamau Ndegwa"_s, u"4 North"_s, 2, 0},
                     {u"stu-004"_s, u"Sharon Chepkoech Kirui"_s, u"4 South"_s, 2, 0},
                     {u"stu-002"_s, u"Cynthia Wanjiku Mwangi"_s, u"4 North"_s, 1, 1}}));
    }

    void topStudentsRankByIncidentsThenName() {
        Stores stores = Stores::demonstration();
        QStringList lines;
        // Ten students of the first school with 1..10 incidents, and one
        // with merits only, who never ranks.
        const QList<Student> nhh = studentsOf(stores, kNhh);
        // Student i gets i / 2 + 1 incidents, so the ten form tied pairs with 1, 1, 2, 2 up to 5,
        // 5. Each rank then needs the name to break a tie. k + 1 stays at 5 or below, which keeps
        // the day a single digit after the fixed 0.
        for (int i = 0; i < 10; ++i)
            for (int k = 0; k <= i / 2; ++k)
                lines << u"2026-06-0"_s + QString::number(k + 1) + u" i " + nhh[i].id;
        lines << u"2026-06-01 m "_s + nhh[10].id;
        load(stores, lines);
        const QList<ConductStudentCount> top = conductSummary(stores, kNhh).topStudents;
        // The list stops at eight, so the pair with one incident each drops out and the counts
        // left are 5, 5, 4, 4, 3, 3, 2, 2.
        QCOMPARE(top.size(), 8);
        for (qsizetype i = 1; i < top.size(); ++i) {
            QVERIFY(top[i - 1].incidents >= top[i].incidents);
            if (top[i - 1].incidents == top[i].incidents)
                QVERIFY(top[i - 1].studentName < top[i].studentName);
        }
        QCOMPARE(top[0].incidents, 5);
    }

    // Four incidents are loaded but only three count for Form 4, because the one of stu-005 lies
    // outside the class.
    void classSummaryKeepsItsStreams() {
        Stores stores = Stores::demonstration();
        load(stores,
             {u"2026-06-03 i stu-004"_s, u"2026-06-04 i stu-004"_s, u"2026-06-05 i stu-001"_s,
              u"2026-06-05 m stu-001"_s, u"2026-06-05 i stu-005"_s});
        const ConductSummary s = conductSummary(stores, kNhh, u"Form 4"_s);
        QCOMPARE(s.scopeLabel, u"Form 4"_s);
        QCOMPARE(s.totalIncidents, 3);
        QCOMPARE(s.byStream.size(), 2);
        // 4 South has more incidents, so it leads although 4 North comes
        // first in the school's stream order.
        QCOMPARE(s.byStream[0].stream, u"4 South"_s);
        QCOMPARE(s.byStream[0].incidents, 2);
        QCOMPARE(s.byStream[1].stream, u"4 North"_s);
        QCOMPARE(s.byStream[1].incidents, 1);
        QCOMPARE(s.byStream[1].merits, 1);
        // The student count is the size of the stream's roster, not the number of students with a
        // record.
        QCOMPARE(s.byStream[1].students, streamRoster(stores, kNhh, u"4 North"_s).size());

        // A class name that matches nothing gives an empty summary, not the whole school.
        const ConductSummary none = conductSummary(stores, kNhh, u"Form 9"_s);
        QCOMPARE(none.totalIncidents, 0);
        QVERIFY(none.byStream.isEmpty());
        // Without a class the streams of the whole school are listed, including those with no
        // record.
        QCOMPARE(conductSummary(stores, kNhh).byStream.size(), streamsOf(stores, kNhh).size());
    }

    void profileGapsAndRecentIncidents_data() {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QList<int>>("gaps");
        // An optional keeps "no mean" apart from a mean of 0 days. A mean needs at least one gap,
        // hence two incidents.
        QTest::addColumn<std::optional<double>>("meanGap");
        QTest::addColumn<int>("recent");

        QTest::newRow("no record") << QStringList() << QList<int>() << std::optional<double>() << 0;
        // The merit opens no gap to the incident and is not counted as recent.
        QTest::newRow("one incident: no mean gap")
            << QStringList{u"2026-08-01 i"_s, u"2026-07-01 m"_s} << QList<int>()
            << std::optional<double>() << 1;
        QTest::newRow("two incidents ten days apart")
            << QStringList{u"2026-06-01 i"_s, u"2026-06-11 i"_s} << QList<int>{10}
            << std::optional<double>(10.0) << 0;
        // Sorted newest first the days are 20, 14, 13 and 1, so the gaps are 6, 1 and 12 and the
        // mean is 19 / 3 = 6.33. Two are recent: 07-14 still counts and 07-13 no longer does.
        QTest::newRow("newest pair first, mean to one decimal")
            << QStringList{u"2026-07-01 i"_s, u"2026-07-14 i"_s, u"2026-07-13 i"_s,
                           u"2026-07-20 i"_s}
            << QList<int>{6, 1, 12} << std::optional<double>(6.3) << 2;
        QTest::newRow("an incident after the reference date is recent")
            << QStringList{u"2026-08-20 i"_s} << QList<int>() << std::optional<double>() << 1;
    }

    void profileGapsAndRecentIncidents() {
        QFETCH(QStringList, records);
        QFETCH(QList<int>, gaps);
        QFETCH(std::optional<double>, meanGap);
        QFETCH(int, recent);
        Stores stores = Stores::demonstration();
        load(stores, records);
        const StudentConductProfile p = conductProfile(stores, kNhh, u"stu-001"_s);
        QCOMPARE(p.gapsDays, gaps);
        QCOMPARE(p.meanGapDays, meanGap);
        QCOMPARE(p.recentIncidents, recent);
        // The gaps follow this newest-first order. With no incident or just one the loop does not
        // run.
        for (qsizetype i = 1; i < p.incidents.size(); ++i)
            QVERIFY(p.incidents[i - 1].date >= p.incidents[i].date);
    }

    void profileCountsTheStudentOnly() {
        Stores stores = Stores::demonstration();
        load(stores, {u"2026-06-01 m stu-001 Commendation"_s, u"2026-06-02 i stu-001 Uniform"_s,
                      u"2026-06-03 i stu-002 Uniform"_s, u"2026-07-03 m stu-001 Leadership"_s});
        // con-t2 is the second line above, the only incident of stu-001, so resolving it must
        // bring the open count to 0.
        resolveConductRecord(stores, kNhh, u"con-t2"_s, u"stf-002"_s);
        const StudentConductProfile p = conductProfile(stores, kNhh, u"stu-001"_s);
        QCOMPARE(p.incidents.size(), 1);
        QCOMPARE(p.merits.size(), 2);
        QCOMPARE(p.merits[0].id, u"con-t4"_s); // store order: newest first after loading
        QCOMPARE(p.openIncidents, 0);
        QCOMPARE(p.byCategory, (QList<ConductCategoryCount>{{u"Uniform"_s, 1}}));
        QCOMPARE(p.byMonth.size(), 2);
        QCOMPARE(p.byMonth[0], (ConductMonth{u"2026-06"_s, u"Jun 26"_s, 1, 1}));
    }
};

QTEST_GUILESS_MAIN(TestConductSummary)
#include "tst_conductsummary.moc"
