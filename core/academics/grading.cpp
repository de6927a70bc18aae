/*
 * Turns a score into a grade, a remark and points by the cut-offs of a school's grading scale. The
 * scales sit in the grading store by school id, and reads use a two-band fallback when a school
 * has no scale or one without bands. setGradingScale sorts the bands before storing them, while
 * loadGradingScales keeps the order it is given, so the readers either sort a copy or search all
 * the bands. validateGradingBands judges edited bands by itself and stores nothing.
 */
#include "core/academics/grading.h"

#include "core/store/stores.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A cut-off that is not a number ranks below every real one, so sorting
// stays a strict weak order and such a band can never hide a real band.
double rankOf(const GradeBand& band) {
    return std::isnan(band.minScore) ? -std::numeric_limits<double>::infinity() : band.minScore;
}

} // namespace

// The cut-offs fall in steps of 5 from 80 to 30, and E takes everything below 30. A score of 62
// gets B- and 8 points.
GradingScale gradingScale844() {
    return {u"8-4-4"_s,
            {{u"A"_s, 80, 12, u"Excellent"_s},
             {u"A-"_s, 75, 11, u"Very good"_s},
             {u"B+"_s, 70, 10, u"Good"_s},
             {u"B"_s, 65, 9, u"Good"_s},
             {u"B-"_s, 60, 8, u"Above average"_s},
             {u"C+"_s, 55, 7, u"Average"_s},
             {u"C"_s, 50, 6, u"Average"_s},
             {u"C-"_s, 45, 5, u"Below average"_s},
             {u"D+"_s, 40, 4, u"Weak"_s},
             {u"D"_s, 35, 3, u"Weak"_s},
             {u"D-"_s, 30, 2, u"Very weak"_s},
             {u"E"_s, 0, 1, u"Fail"_s}}};
}

GradingScale gradingScaleCbc() {
    return {u"CBC"_s,
            {{u"EE"_s, 80, std::nullopt, u"Exceeding Expectations"_s},
             {u"ME"_s, 60, std::nullopt, u"Meeting Expectations"_s},
             {u"AE"_s, 40, std::nullopt, u"Approaching Expectations"_s},
             {u"BE"_s, 0, std::nullopt, u"Below Expectations"_s}}};
}

GradingScale fallbackGradingScale() {
    return {u"CBC"_s,
            {{u"ME"_s, 50, std::nullopt, u"Meeting Expectations"_s},
             {u"BE"_s, 0, std::nullopt, u"Below Expectations"_s}}};
}

QHash<QString, GradingScale> demonstrationGradingScales() {
    return {{u"sch-nhh"_s, gradingScale844()}, {u"sch-mpa"_s, gradingScaleCbc()}};
}

QList<GradeBand> sortedBands(const QList<GradeBand>& bands) {
    QList<GradeBand> out = bands;
    std::stable_sort(out.begin(), out.end(),
                     [](const GradeBand& a, const GradeBand& b) { return rankOf(a) > rankOf(b); });
    return out;
}

GradingScale gradingScale(const Stores& stores, const QString& schoolId) {
    const auto it = stores.grading.scales.constFind(schoolId);
    if (it == stores.grading.scales.cend() || it->bands.isEmpty())
        return fallbackGradingScale();
    return {it->system, sortedBands(it->bands)};
}

GradeResult gradeWithScale(const GradingScale& scale, double score) {
    // The fallback has bands of its own, so this call goes one level deep and no further.
    if (scale.bands.isEmpty())
        return gradeWithScale(fallbackGradingScale(), score);

    // A score outside the range is graded as its nearest end: 104 counts as 100, and -3 as 0.
    const double clamped = std::clamp(score, 0.0, 100.0);
    // The band a sorted list would give, found in one pass: the highest cut-off
    // reached (first stored among equals), else the lowest band (last among equals).
    qsizetype best = -1;
    qsizetype lowest = 0;
    // With cut-offs stored as 0, 50 and 80, a score of 65 makes best 0, then 1, and leaves it
    // there because 80 is not reached.
    for (qsizetype i = 0; i < scale.bands.size(); ++i) {
        const GradeBand& b = scale.bands.at(i);
        // A NaN cut-off fails the first comparison, so its band can never become best.
        if (b.minScore <= clamped && (best < 0 || b.minScore > scale.bands.at(best).minScore))
            best = i;
        // A NaN cut-off ranks lowest here, so its band is used only when the score reaches no real
        // cut-off.
        if (rankOf(b) <= rankOf(scale.bands.at(lowest)))
            lowest = i;
    }
    const GradeBand& band = scale.bands.at(best >= 0 ? best : lowest);
    GradeResult r{band.grade, band.remark, std::nullopt};
    if (scale.system == u"8-4-4")
        r.points = band.points;
    return r;
}

GradeResult gradeFor(const Stores& stores, const QString& schoolId, double score) {
    const auto it = stores.grading.scales.constFind(schoolId);
    if (it == stores.grading.scales.cend())
        return gradeWithScale(fallbackGradingScale(), score);
    // Takes the stored scale directly, without the sorted copy that gradingScale makes; a scale
    // without bands is dealt with in gradeWithScale.
    return gradeWithScale(*it, score);
}

QStringList gradeNames(const Stores& stores, const QString& schoolId) {
    QStringList names;
    // The names run from the highest cut-off down; a school without a scale gets those of the
    // fallback, ME and BE.
    for (const GradeBand& b : gradingScale(stores, schoolId).bands)
        names << b.grade;
    return names;
}

void setGradingScale(Stores& stores, const QString& schoolId, const GradingScale& scale) {
    stores.grading.scales.insert(schoolId, {scale.system, sortedBands(scale.bands)});
}

void loadGradingScales(Stores& stores, const QHash<QString, GradingScale>& scales) {
    for (auto it = scales.cbegin(); it != scales.cend(); ++it)
        stores.grading.scales.insert(it.key(), it.value());
}

QStringList bandRanges(const GradingScale& scale) {
    const QList<GradeBand> bands = sortedBands(scale.bands);
    QStringList out;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        // The top is the next higher cut-off less 1: cut-offs of 80, 60 and 0 give 80–100, 60–79
        // and 0–59.
        const QString top = i == 0 ? u"100"_s : plainNumber(bands.at(i - 1).minScore - 1);
        out << plainNumber(bands.at(i).minScore) + u"–"_s + top;
    }
    return out;
}

// Each rule runs over all the bands before the next one starts, so the message depends on the
// order of the rules and not on which band comes first.
QString validateGradingBands(const QList<GradeBand>& bands) {
    if (bands.isEmpty())
        return u"At least one band is required."_s;
    for (const GradeBand& b : bands)
        if (b.grade.trimmed().isEmpty())
            return u"Every band needs a grade name."_s;
    for (const GradeBand& b : bands)
        if (!(b.minScore >= 0 && b.minScore <= 100)) // also refuses NaN
            return u"Cutoffs must be between 0 and 100."_s;
    // The bands may come in any order, so every pair is compared. NaN, which equals nothing, has
    // already been refused above.
    for (qsizetype i = 0; i < bands.size(); ++i)
        for (qsizetype j = i + 1; j < bands.size(); ++j)
            if (bands.at(i).minScore == bands.at(j).minScore)
                return u"Two bands share the same cutoff."_s;
    // Cut-offs of 40 and 70 alone are refused, since a score of 30 would reach neither.
    const bool startsAtZero = std::any_of(bands.cbegin(), bands.cend(),
                                          [](const GradeBand& b) { return b.minScore == 0; });
    if (!startsAtZero)
        return u"One band must start at 0 so every score maps to a grade."_s;
    return {};
}

} // namespace kitabora
