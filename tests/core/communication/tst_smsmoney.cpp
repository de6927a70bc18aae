/*
 * Checks how message length turns into segments and cost, and how amounts move between whole
 * cents, doubles on the wire, displayed text and typed text. Cents in a qint64 are the common form
 * that the conversions start from or end in, which keeps sums exact. Parsing typed text gives an
 * empty optional when it fails, so a typed 0 stays distinct from no amount.
 */
#include "core/communication/smsmoney.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

class TestSmsMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void segmentsAndCost_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QString>("cost");

        // An empty text is still charged as one segment, so a cost is never 0.
        QTest::newRow("empty text is one segment") << QString() << 1 << u"0.80"_s;
        QTest::newRow("160 characters") << QString(160, u'a') << 1 << u"0.80"_s;
        QTest::newRow("161 characters") << QString(161, u'a') << 2 << u"1.60"_s;
        // A single segment holds 160 units, but a longer text is split at 153 per segment: 2 * 153
        // = 306 still fits two, and 307 needs a third.
        QTest::newRow("306 characters") << QString(306, u'a') << 2 << u"1.60"_s;
        QTest::newRow("307 characters") << QString(307, u'a') << 3 << u"2.40"_s;
        // 159 letters and one emoji are 161 UTF-16 units.
        QTest::newRow("character outside the BMP counts twice")
            << QString(QString(159, u'a') + u"😀"_s) << 2 << u"1.60"_s;
        // Accented letters neither shorten the segment nor raise the price, so 160 of them cost
        // the same as plain ones.
        QTest::newRow("accented letters are not charged extra")
            << QString(160, u'é') << 1 << u"0.80"_s;
    }

    void segmentsAndCost() {
        QFETCH(QString, text);
        QFETCH(int, segments);
        QFETCH(QString, cost);
        QCOMPARE(smsSegments(text), segments);
        QCOMPARE(twoDecimals(smsCost(text)), cost);
    }

    void sumsStayExact() {
        // Three 0.80 messages are 2.40 exactly, and so are a thousand of them 800.00.
        QCOMPARE(3 * smsCost(u"Hi"), qint64(240));
        // The sum is 1000 * 80 = 80,000 cents. Adding 0.8 as a double that many times could drift.
        qint64 total = 0;
        for (int i = 0; i < 1000; ++i)
            total += smsCost(u"Hi");
        QCOMPARE(twoDecimals(total), u"800.00"_s);
    }

    void wireConversions_data() {
        QTest::addColumn<double>("wire");
        QTest::addColumn<qint64>("cents");

        QTest::newRow("0.8") << 0.8 << qint64(80);
        // This sum is slightly above 2.4 in binary, so the conversion has to round to the nearest
        // cent.
        QTest::newRow("2.4 from a float sum") << (0.8 + 0.8 + 0.8) << qint64(240);
        // 0.29 * 100 comes out just under 29, and cutting off the fraction would lose a cent.
        QTest::newRow("0.29 whose double is below") << 0.29 << qint64(29);
        QTest::newRow("whole shillings") << 2500.0 << qint64(250000);
        QTest::newRow("half a cent rounds away from zero") << 0.125 << qint64(13);
        QTest::newRow("negative") << -1.05 << qint64(-105);
        // Values that are not finite become 0, because converting them to an integer has no
        // defined result.
        QTest::newRow("not a number") << qQNaN() << qint64(0);
        QTest::newRow("infinite") << qInf() << qint64(0);
    }

    void wireConversions() {
        QFETCH(double, wire);
        QFETCH(qint64, cents);
        // The return trip starts from the cents and not from the wire value, since rounding loses
        // detail: 0.125 becomes 13, which goes out as 0.13 and comes back as 13.
        QCOMPARE(centsFromWireKes(wire), cents);
        // Back to the wire and in again gives the same cents.
        QCOMPARE(centsFromWireKes(wireKesFromCents(cents)), cents);
    }

    void texts_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("grouped");

        QTest::newRow("zero") << qint64(0) << u"0.00"_s << u"0"_s;
        // The cents need a leading zero, or 5 would read as half a shilling.
        QTest::newRow("cents only") << qint64(5) << u"0.05"_s << u"0.05"_s;
        QTest::newRow("balance") << qint64(51240) << u"512.40"_s << u"512.40"_s;
        // The grouped form drops the decimals when the amount is whole, while the plain form keeps
        // two.
        QTest::newRow("thousands") << qint64(1250000) << u"12500.00"_s << u"12,500"_s;
        QTest::newRow("millions") << qint64(123456789) << u"1234567.89"_s << u"1,234,567.89"_s;
        // The sign must appear once, although the shillings and the cents left after dividing -105
        // by 100 are both negative.
        QTest::newRow("negative") << qint64(-105) << u"-1.05"_s << u"-1.05"_s;
    }

    void texts() {
        QFETCH(qint64, cents);
        QFETCH(QString, decimals);
        QFETCH(QString, grouped);
        QCOMPARE(twoDecimals(cents), decimals);
        QCOMPARE(groupedShillings(cents), grouped);
    }

    void typedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<qint64>>("cents");

        QTest::newRow("whole") << u"500"_s << std::optional<qint64>(50000);
        QTest::newRow("spaces and grouping") << u" 1,200.50 "_s << std::optional<qint64>(120050);
        // A single decimal means tens of cents, so .4 is 40 and the total is 1240, not 1204.
        QTest::newRow("one decimal") << u"12.4"_s << std::optional<qint64>(1240);
        QTest::newRow("leading dot") << u".5"_s << std::optional<qint64>(50);
        QTest::newRow("zero") << u"0"_s << std::optional<qint64>(0);
        // The parser keeps the sign, so a caller that needs a positive amount has to check that
        // itself.
        QTest::newRow("negative") << u"-20"_s << std::optional<qint64>(-2000);
        QTest::newRow("empty") << u""_s << std::optional<qint64>();
        QTest::newRow("letters") << u"12a"_s << std::optional<qint64>();
        // A third decimal is refused rather than rounded, so no amount is changed without notice.
        QTest::newRow("three decimals") << u"1.005"_s << std::optional<qint64>();
        QTest::newRow("two dots") << u"1.2.3"_s << std::optional<qint64>();
        QTest::newRow("dot alone") << u"."_s << std::optional<qint64>();
        // The length limit is stricter than the integer type: sixteen digits of shillings would
        // still fit a qint64 as cents.
        QTest::newRow("too long to be money") << u"1234567890123456"_s << std::optional<qint64>();
    }

    void typedAmounts() {
        QFETCH(QString, typed);
        QFETCH(std::optional<qint64>, cents);
        QCOMPARE(centsFromTypedKes(typed), cents);
    }
};

QTEST_APPLESS_MAIN(TestSmsMoney)
#include "tst_smsmoney.moc"
