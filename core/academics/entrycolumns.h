#pragma once

#include "core/academics/subjects.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Assessment;
struct Stores;

// One column of a mark sheet: a paper of the subject, or the single score of
// an assessment that is not marked per paper.
struct EntryColumn {
    QString label;                    // the paper's name, or "Score"
    std::optional<QString> hint;      // the paper's description
    double maximum = 100;             // the paper's, or the assessment's maxScore
    std::optional<QString> paperCode; // absent on the single score

    friend bool operator==(const EntryColumn&, const EntryColumn&) = default;
};

// One column per paper where the assessment is papered for the subject;
// otherwise one "Score" column out of the assessment's maxScore (100 when
// the assessment gives none).
QList<EntryColumn> entryColumns(const QList<SubjectPaper>& papers, const Assessment& assessment);

// What a typed cell holds. A blank cell (spaces only) is valid and means no
// score; anything else must be a finite number from 0 to the maximum.
struct CellReading {
    bool blank = true;
    bool valid = true;
    std::optional<double> score; // set exactly when the cell is valid and not blank
};
CellReading readCell(const QString& text, double maximum);

// How a stored score is written into its cell: as a plain number.
QString scoreText(double score);

// Where the focus goes from a cell of a sheet whose entry cells are numbered
// row by row: one row down (or up), the same column; past the last row the
// last cell, before the first row the first cell.
int cellBelow(int cell, int columns, int cells);
int cellAbove(int cell, int columns);

} // namespace kitabora
