/*
 * Checks how a score becomes a grade, remark and points, and how a school's grading scale is
 * stored, read, validated and turned into JSON. Scales enter the stores by loadGradingScales,
 * which keeps the band order it is given, or by setGradingScale, which stores them highest first;
 * both are then read through gradingScale, which hands out bands sorted from the highest cut-off
 * down. Schools without a scale, and scales without bands, are graded by a fallback of two grades.
 * Each test builds its own stores, so edits in one do not reach another.
 */
#include "core/store/stores.h"

#include <QJsonArray>
#include <QTest>
#include <cmath>
#include <limits>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// A school id used only for scales the tests load themselves, so the scales of the demonstration
// schools stay as they are.
const QString kTestSchool = u"sch-test"_s;

// Scales as a payload may deliver them: stored as given, never sorted.
std::optional<GradingScale> payloadScale(const QString& kind) {
    // Returns nothing for any other text, which lets the caller treat that text as a school id.
    if (kind == u"unsorted") {
        GradingScale s = gradingScale844();
        // Reversed, the list rises from 0 to 80. Swapping positions 3 and 7 then exchanges the
        // bands at 40 and 60, so the list is in neither order and a lookup that relies on stored
        // order would pick wrong bands.
        std::reverse(s.bands.begin(), s.bands.end());
        std::swap(s.bands[3], s.bands[7]);
        return s;
    }
    // The lowest cut-off here is 20, so a score such as 10 reaches no band and shows what happens
    // beneath the scale.
    if (kind == u"lowest at 20")
        return GradingScale{u"8-4-4"_s, {{u"P"_s, 50, 2, u"Pass"_s}, {u"F"_s, 20, 1, u"Fail"_s}}};
    if (kind == u"no bands")
        return GradingScale{u"8-4-4"_s, {}};
    // The bands carry points although the system is not 8-4-4, to show that the system name
    // decides whether points are reported.
    if (kind == u"points off 8-4-4")
        return GradingScale{u"CBC"_s,
                            {{u"ME"_s, 50, 4, u"Meeting"_s}, {u"BE"_s, 0, 1, u"Below"_s}}};
    return std::nullopt;
}

QList<GradeBand> bandsAt(const QList<double>& cutoffs) {
    QList<GradeBand> bands;
    // Names follow the input position: {0, 80, 50} gives G0 at 0, G1 at 80 and G2 at 50. A grade
    // therefore still tells where its band stood before sorting.
    for (double c : cutoffs)
        bands.append({u"G"_s + QString::number(bands.size()), c, std::nullopt, u"R"_s});
    return bands;
}

QList<double> cutoffsOf(const QList<GradeBand>& bands) {
    QList<double> out;
    for (const GradeBand& b : bands)
        out << b.minScore;
    return out;
}

} // namespace

class TestGrading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gradeLookup_data() {
        QTest::addColumn<QString>("scale"); // a demo school's or a payload kind
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<int>("points"); // -1: none reported

        // A score equal to a cut-off belongs to the band that starts there, so 80.0 is an A while
        // 79.9 stays an A-.
        QTest::newRow("8-4-4 cut-off is inclusive")
            << u"sch-nhh"_s << 80.0 << u"A"_s << u"Excellent"_s << 12;
        QTest::newRow("8-4-4 just below A is not rounded up")
            << u"sch-nhh"_s << 79.9 << u"A-"_s << u"Very good"_s << 11;
        QTest::newRow("8-4-4 just below D-") << u"sch-nhh"_s << 29.9 << u"E"_s << u"Fail"_s << 1;
        QTest::newRow("8-4-4 full marks")
            << u"sch-nhh"_s << 100.0 << u"A"_s << u"Excellent"_s << 12;
        QTest::newRow("8-4-4 above 100 counts as 100")
            << u"sch-nhh"_s << 130.0 << u"A"_s << u"Excellent"_s << 12;
        QTest::newRow("8-4-4 below 0 counts as 0")
            << u"sch-nhh"_s << -5.0 << u"E"_s << u"Fail"_s << 1;
        QTest::newRow("CBC has no points")
            << u"sch-mpa"_s << 60.0 << u"ME"_s << u"Meeting Expectations"_s << -1;
        QTest::newRow("CBC just below AE")
            << u"sch-mpa"_s << 39.9 << u"BE"_s << u"Below Expectations"_s << -1;
        // An unknown school id is not an error: the fallback has ME from 50 and BE below it.
        QTest::newRow("no scale: fallback ME")
            << u"sch-nowhere"_s << 50.0 << u"ME"_s << u"Meeting Expectations"_s << -1;
        QTest::newRow("no scale: fallback BE")
            << u"sch-nowhere"_s << 49.9 << u"BE"_s << u"Below Expectations"_s << -1;
        QTest::newRow("unsorted payload top")
            << u"unsorted"_s << 80.0 << u"A"_s << u"Excellent"_s << 12;
        QTest::newRow("unsorted payload middle")
            << u"unsorted"_s << 64.0 << u"B-"_s << u"Above average"_s << 8;
        QTest::newRow("unsorted payload bottom")
            << u"unsorted"_s << 12.0 << u"E"_s << u"Fail"_s << 1;
        // A score of 10 is under both cut-offs, 50 and 20, and still gets grade F, so a lookup
        // always has a band to return when the scale has any.
        QTest::newRow("below the lowest cut-off takes the lowest band")
            << u"lowest at 20"_s << 10.0 << u"F"_s << u"Fail"_s << 1;
        QTest::newRow("stored scale without bands grades by the fallback")
            << u"no bands"_s << 50.0 << u"ME"_s << u"Meeting Expectations"_s << -1;
        QTest::newRow("stored scale without bands, low score")
            << u"no bands"_s << 10.0 << u"BE"_s << u"Below Expectations"_s << -1;
        QTest::newRow("points only on an 8-4-4 system")
            << u"points off 8-4-4"_s << 70.0 << u"ME"_s << u"Meeting"_s << -1;
    }

    void gradeLookup() {
        QFETCH(QString, scale);
        QFETCH(double, score);
        QFETCH(QString, grade);
        QFETCH(QString, remark);
        QFETCH(int, points);

        Stores stores = Stores::demonstration();
        QString school = scale;
        // A payload kind is loaded for the test school and graded there; any other text is used as
        // the school id itself.
        if (const auto payload = payloadScale(scale)) {
            loadGradingScales(stores, {{kTestSchool, *payload}});
            school = kTestSchool;
        }
        // The table can only hold an int, so -1 is turned back into an absent value before
        // comparing.
        const std::optional<int> expectedPoints =
            points < 0 ? std::nullopt : std::optional<int>(points);

        const GradeResult r = gradeFor(stores, school, score);
        QCOMPARE(r.grade, grade);
        QCOMPARE(r.remark, remark);
        QCOMPARE(r.points, expectedPoints);

        // The engines' path (scale read once, then graded) must agree.
        const GradeResult viaScale = gradeWithScale(gradingScale(stores, school), score);
        QCOMPARE(viaScale.grade, grade);
        QCOMPARE(viaScale.points, expectedPoints);
    }

    void scaleReadsSortedWithStableTies() {
        Stores stores = Stores::demonstration();
        // Two bands share the cut-off 60 and stand apart in the input, so only a stable sort keeps
        // first60 ahead of second60. A score of 70 must then get first60, the earlier of the two.
        GradingScale s{u"CBC"_s,
                       {{u"low"_s, 0, std::nullopt, {}},
                        {u"first60"_s, 60, std::nullopt, {}},
                        {u"top"_s, 90, std::nullopt, {}},
                        {u"second60"_s, 60, std::nullopt, {}}}};
        loadGradingScales(stores, {{kTestSchool, s}});
        QCOMPARE(gradeNames(stores, kTestSchool),
                 (QStringList{u"top"_s, u"first60"_s, u"second60"_s, u"low"_s}));
        QCOMPARE(gradeFor(stores, kTestSchool, 70).grade, u"first60"_s);
        // Stored as given: reading sorts a copy.
        QCOMPARE(stores.grading.scales.value(kTestSchool).bands.first().grade, u"low"_s);

        QCOMPARE(gradeNames(stores, u"sch-mpa"_s),
                 (QStringList{u"EE"_s, u"ME"_s, u"AE"_s, u"BE"_s}));
        QCOMPARE(gradingScale(stores, u"sch-nowhere"_s).system, u"CBC"_s);
        QCOMPARE(gradeNames(stores, u"sch-nowhere"_s), (QStringList{u"ME"_s, u"BE"_s}));
    }

    void loadKeepsSchoolsAbsentFromPayload() {
        Stores stores = Stores::demonstration();
        // Only sch-mpa is in this payload. Its scale is replaced, so 85 becomes ME instead of EE,
        // while sch-nhh keeps its own: a load merges by school and does not clear the rest.
        loadGradingScales(stores, {{u"sch-mpa"_s, fallbackGradingScale()}});
        QCOMPARE(gradingScale(stores, u"sch-nhh"_s).system, u"8-4-4"_s);
        QCOMPARE(gradeFor(stores, u"sch-mpa"_s, 85).grade, u"ME"_s);
    }

    void bandRanges_data() {
        QTest::addColumn<QString>("school");
        QTest::addColumn<QStringList>("ranges");
        // Each range ends one below the next higher cut-off, and the top one ends at 100. With
        // cut-offs 80 and 75 the second range reads 75–79.
        QTest::newRow("8-4-4") << u"sch-nhh"_s
                               << QStringList{u"80–100"_s, u"75–79"_s, u"70–74"_s, u"65–69"_s,
                                              u"60–64"_s,  u"55–59"_s, u"50–54"_s, u"45–49"_s,
                                              u"40–44"_s,  u"35–39"_s, u"30–34"_s, u"0–29"_s};
        QTest::newRow("CBC") << u"sch-mpa"_s
                             << QStringList{u"80–100"_s, u"60–79"_s, u"40–59"_s, u"0–39"_s};
    }

    void bandRanges() {
        QFETCH(QString, school);
        QFETCH(QStringList, ranges);
        const Stores stores = Stores::demonstration();
        QCOMPARE(kitabora::bandRanges(gradingScale(stores, school)), ranges);
    }

    void validateBands_data() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QList<double>>("cutoffs");
        QTest::addColumn<int>("blankGradeAt"); // -1: every band named
        QTest::addColumn<QString>("message");

        // The rows fix the order of the checks as well as the messages: no bands, names, limits,
        // duplicates, then the band at 0. Only the first failure is reported.
        QTest::newRow("no rows") << QList<double>{} << -1 << u"At least one band is required."_s;
        QTest::newRow("blank grade name")
            << QList<double>{80, 0} << 1 << u"Every band needs a grade name."_s;
        QTest::newRow("name checked before cut-offs")
            << QList<double>{80, 80, 120} << 0 << u"Every band needs a grade name."_s;
        // NaN compares false with both limits, so a test for below 0 or above 100 would let it
        // through; the row demands the limits message for it.
        QTest::newRow("cut-off not a number")
            << QList<double>{80, nan, 0} << -1 << u"Cutoffs must be between 0 and 100."_s;
        QTest::newRow("cut-off above 100")
            << QList<double>{100.5, 0} << -1 << u"Cutoffs must be between 0 and 100."_s;
        QTest::newRow("cut-off below 0")
            << QList<double>{50, -1} << -1 << u"Cutoffs must be between 0 and 100."_s;
        // The cut-offs break two rules, 60 twice and 101 above the limit, so the message shows
        // which check runs first.
        QTest::newRow("range checked before duplicates")
            << QList<double>{60, 60, 101} << -1 << u"Cutoffs must be between 0 and 100."_s;
        QTest::newRow("shared cut-off")
            << QList<double>{80, 60, 60, 0} << -1 << u"Two bands share the same cutoff."_s;
        QTest::newRow("duplicates checked before the zero band")
            << QList<double>{80, 80} << -1 << u"Two bands share the same cutoff."_s;
        QTest::newRow("no band at 0")
            << QList<double>{80, 60, 40} << -1
            << u"One band must start at 0 so every score maps to a grade."_s;
        QTest::newRow("valid, any order") << QList<double>{0, 80, 50} << -1 << QString();
        QTest::newRow("single band at 0") << QList<double>{0} << -1 << QString();
    }

    void validateBands() {
        QFETCH(QList<double>, cutoffs);
        QFETCH(int, blankGradeAt);
        QFETCH(QString, message);
        QList<GradeBand> bands = bandsAt(cutoffs);
        // Spaces only, not an empty name, so the check has to trim before it decides that a name
        // is missing.
        if (blankGradeAt >= 0)
            bands[blankGradeAt].grade = u"   "_s;
        QCOMPARE(validateGradingBands(bands), message);
    }

    void savedBandsReadHighestFirst() {
        Stores stores = Stores::demonstration();
        // The bands are valid but out of order, since validation accepts any order and saving does
        // the sorting.
        const QList<GradeBand> edited = bandsAt({0, 80, 50});
        QVERIFY(validateGradingBands(edited).isEmpty());
        setGradingScale(stores, u"sch-mpa"_s, {u"CBC"_s, edited});
        QCOMPARE(cutoffsOf(gradingScale(stores, u"sch-mpa"_s).bands), (QList<double>{80, 50, 0}));
        // Looks at the stored bands directly: unlike a loaded scale, a saved one is sorted in the
        // store too, not just when read.
        QCOMPARE(cutoffsOf(stores.grading.scales.value(u"sch-mpa"_s).bands),
                 (QList<double>{80, 50, 0}));
        // Every derived grade follows the new bands at once.
        QCOMPARE(gradeFor(stores, u"sch-mpa"_s, 79).grade, u"G2"_s);
        QCOMPARE(gradeFor(stores, u"sch-mpa"_s, 49).grade, u"G0"_s);
    }

    void jsonRoundTrip() {
        const GradingScale cbc = gradingScaleCbc();
        const QJsonObject json = toJson(cbc);
        // Absent points leave the key out altogether instead of writing a null or a 0, and reading
        // such a band back gives absent points again.
        QVERIFY(!json[u"bands"].toArray().first().toObject().contains(u"points"));

        const GradingScale back = fromJson<GradingScale>(toJson(gradingScale844()));
        QCOMPARE(back.system, u"8-4-4"_s);
        QCOMPARE(back.bands.size(), 12);
        QCOMPARE(back.bands.at(1).grade, u"A-"_s);
        QCOMPARE(back.bands.at(1).minScore, 75.0);
        QCOMPARE(back.bands.at(1).points, std::optional<int>(11));
        QCOMPARE(fromJson<GradingScale>(json).bands.first().points, std::nullopt);

        // JSON without a bands key reads as a scale with no bands, which then grades by the
        // fallback: 75 is ME.
        const GradingScale noBands = fromJson<GradingScale>(QJsonObject{{u"system"_s, u"CBC"_s}});
        QVERIFY(noBands.bands.isEmpty());
        QCOMPARE(gradeWithScale(noBands, 75).grade, u"ME"_s);
    }
};

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestGrading)
#include "tst_grading.moc"
