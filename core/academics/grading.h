#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;
struct BootstrapStep;

struct GradeBand {
    QString grade;
    double minScore =
        0; // inclusive lower cut-off in percent; NaN while an editor cell is not a number
    std::optional<int> points;
    QString remark;

    friend bool operator==(const GradeBand&, const GradeBand&) = default;
};

struct GradingScale {
    QString system;         // "8-4-4" or "CBC"; points are reported only for "8-4-4"
    QList<GradeBand> bands; // any stored order; readers sort highest cut-off first

    friend bool operator==(const GradingScale&, const GradingScale&) = default;
};

struct GradeResult {
    QString grade;
    QString remark;
    std::optional<int> points;

    friend bool operator==(const GradeResult&, const GradeResult&) = default;
};

GradingScale gradingScale844();
GradingScale gradingScaleCbc();
// Used for a school without a scale, and for a stored scale without bands,
// which has nothing to grade with. Built on every read, never stored.
GradingScale fallbackGradingScale();
QHash<QString, GradingScale> demonstrationGradingScales();

struct GradingStore {
    QHash<QString, GradingScale> scales;
};

// The school's scale with its bands sorted by cut-off, highest first (stable).
GradingScale gradingScale(const Stores& stores, const QString& schoolId);
GradeResult gradeFor(const Stores& stores, const QString& schoolId, double score);
// Against a scale already read; no allocation, so engines may call it per mark.
GradeResult gradeWithScale(const GradingScale& scale, double score);
QStringList gradeNames(const Stores& stores, const QString& schoolId);
void setGradingScale(Stores& stores, const QString& schoolId, const GradingScale& scale);
// Schools in the map replace their scale as given; the others keep theirs.
void loadGradingScales(Stores& stores, const QHash<QString, GradingScale>& scales);

// Bands sorted highest cut-off first (stable); a NaN cut-off sorts last.
QList<GradeBand> sortedBands(const QList<GradeBand>& bands);
// Display ranges of the bands, highest first: "80–100", "75–79", ..., "0–29".
QStringList bandRanges(const GradingScale& scale);
// The first failed rule of an edited scale, or an empty text when it may be saved.
QString validateGradingBands(const QList<GradeBand>& bands);

const RecordDescription<GradeBand>& describe(Tag<GradeBand>);
const RecordDescription<GradingScale>& describe(Tag<GradingScale>);

// Bootstrap step 3: the grading scales, merged per school.
BootstrapStep gradingStep();

} // namespace kitabora
