/*
 * Checks the texts shown for money, dates and names, and the rounding, statistics and calendar
 * arithmetic from the same utility folder. Money and dates run from tables, the rest as direct
 * comparisons with fixed results, and no state is shared.
 */
#include "core/util/calendar.h"
#include "core/util/format.h"
#include "core/util/numeric.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

class TestFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void money_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("compact");
        // The Ksh form has a no-break space before the amount, spelled by its code so that it can
        // be told from the ordinary space in the KES form.
        const QString nb = QString(QChar(0x00A0));
        // Compact thousands keep no decimal, so 12.5 becomes 13K, while millions keep one, so 1.25
        // becomes 1.3M.
        QTest::newRow("thousands") << 12500.0 << u"Ksh"_s + nb + u"12,500"_s << u"KES 13K"_s;
        // The compact form is chosen before rounding: 999.5 is still below a thousand, so it's
        // written in full although it shows 1,000.
        QTest::newRow("half rounds up")
            << 999.5 << u"Ksh"_s + nb + u"1,000"_s << u"Ksh"_s + nb + u"1,000"_s;
        QTest::newRow("below a thousand")
            << 999.0 << u"Ksh"_s + nb + u"999"_s << u"Ksh"_s + nb + u"999"_s;
        QTest::newRow("millions") << 1250000.0 << u"Ksh"_s + nb + u"1,250,000"_s << u"KES 1.3M"_s;
        QTest::newRow("hundreds of thousands")
            << 780000.0 << u"Ksh"_s + nb + u"780,000"_s << u"KES 780K"_s;
        QTest::newRow("zero") << 0.0 << u"Ksh"_s + nb + u"0"_s << u"Ksh"_s + nb + u"0"_s;
    }
    void money() {
        QFETCH(double, amount);
        QFETCH(QString, full);
        QFETCH(QString, compact);
        QCOMPARE(formatKES(amount), full);
        QCOMPARE(formatKESCompact(amount), compact);
    }

    void dates_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("date") << u"2026-08-13"_s << u"13 Aug 2026"_s;
        QTest::newRow("date-time") << u"2026-08-13 10:15"_s << u"13 Aug 2026"_s;
        QTest::newRow("iso stamp") << u"2026-01-05T10:15:00Z"_s << u"5 Jan 2026"_s;
        QTest::newRow("not a date") << u"soon"_s << u"soon"_s;
        // The shape is right but the day doesn't exist, so the text comes back unchanged instead
        // of rolling over into March.
        QTest::newRow("impossible day") << u"2026-02-30"_s << u"2026-02-30"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void dates() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(formatDate(in), out);
    }

    void initialsOfNames() {
        // The double space yields no empty word, and the third name adds no letter.
        QCOMPARE(initials(u"grace  achieng odhiambo"_s), u"GA"_s);
        QCOMPARE(initials(u"Kamau"_s), u"K"_s);
        QCOMPARE(initials(u"  "_s), QString());
    }

    void numeric() {
        QCOMPARE(round1(62.45), 62.5);
        // Here a negative half goes up towards zero: -0.05 is -0.5 tenths and becomes 0, whereas
        // roundHalfAway takes -2.5 to -3.
        QCOMPARE(round1(-0.05), 0.0);
        QCOMPARE(roundHalfAway(2.5), 3.0);
        QCOMPARE(roundHalfAway(-2.5), -3.0);
        QCOMPARE(mean({}), 0.0);
        QCOMPARE(mean({2, 4}), 3.0);
        QCOMPARE(stdDev({5}), 0.0);
        // This divides by the count, not the count less one: the mean is 5, the squared deviations
        // add up to 32, and 32 / 8 = 4 has the root 2.
        QCOMPARE(stdDev({2, 4, 4, 4, 5, 5, 7, 9}), 2.0);
        QCOMPARE(slope({1}), 0.0);
        QCOMPARE(slope({1, 3, 5}), 2.0);
    }

    void calendar() {
        QCOMPARE(daysBetween(u"2026-08-13", u"2026-08-20"), 7);
        QCOMPARE(daysBetween(u"2026-08-13", u"2026-08-10"), -3);
        QCOMPARE(addDays(u"2026-08-13", 19), u"2026-09-01"_s);
        // Weeks start on Monday, so Sunday the 16th below still belongs to the week of the 10th.
        QCOMPARE(weekStart(u"2026-08-13"), u"2026-08-10"_s); // a Thursday
        QCOMPARE(weekStart(u"2026-08-10"), u"2026-08-10"_s);
        QCOMPARE(weekStart(u"2026-08-16"), u"2026-08-10"_s);
        // The 26 is the year; the day of the month is dropped.
        QCOMPARE(monthLabel(u"2026-08-13"), u"Aug 26"_s);
        QCOMPARE(minutesOfDay(u"07:15"), 435);
        QCOMPARE(timeOfDay(435), u"07:15"_s);
    }
};

QTEST_APPLESS_MAIN(TestFormat)
#include "tst_format.moc"
