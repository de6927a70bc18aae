/*
 * Turns an assessment into the columns of a mark sheet, reads and writes the text of its cells,
 * and moves the focus through cells numbered row by row.
 */
#include "core/academics/entrycolumns.h"

#include "core/academics/assessments.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

QList<EntryColumn> entryColumns(const QList<SubjectPaper>& papers, const Assessment& assessment) {
    QList<EntryColumn> columns;
    if (papers.isEmpty()) {
        columns.append({u"Score"_s, std::nullopt,
                        assessment.maxScore > 0 ? assessment.maxScore : 100.0, std::nullopt});
        return columns;
    }
    columns.reserve(papers.size());
    for (const SubjectPaper& p : papers)
        columns.append({p.name, p.description, p.maxScore, p.code});
    return columns;
}

CellReading readCell(const QString& text, double maximum) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > maximum)
        return {false, false, std::nullopt};
    return {false, true, value};
}

QString scoreText(double score) {
    // Fifteen significant digits keep binary rounding noise out of a score such as 72.1.
    return QString::number(score, 'g', 15);
}

int cellBelow(int cell, int columns, int cells) {
    // With 3 columns and 12 cells, cell 4 leads to 7, and cell 10 to the last, 11.
    const int next = cell + columns;
    return next < cells ? next : cells - 1;
}

int cellAbove(int cell, int columns) {
    const int previous = cell - columns;
    return previous >= 0 ? previous : 0;
}

} // namespace kitabora
