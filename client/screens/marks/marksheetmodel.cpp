/*
 * Turns a roster, its score columns and two layers of marks into the editable table of a mark
 * sheet. Marks from the service form the lower layer and typed texts the upper one, and a cell
 * shows the typed text whenever there is one. Each change of either layer recomputes cached row
 * results (percent, grade, filled and invalid counts), which data() then reads. Calling setSheet()
 * empties both layers, so the service's marks have to be set after it. After a save, markSaved()
 * remembers what was typed, and the next setServerMarks() drops those edits in favour of the
 * received marks.
 */
#include "client/screens/marks/marksheetmodel.h"

#include "client/widgets/badgevariant.h"
#include "client/widgets/recordtablemodel.h"
#include "core/academics/assessments.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString percentText(const std::optional<double>& percent) {
    return percent ? QString::number(*percent, 'f', 1) + u'%' : u"—"_s;
}

QString maximumText(double maximum) {
    return scoreText(maximum);
}

} // namespace

MarkSheetModel::MarkSheetModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// The lock is left as it was, so a caller that changes sheets has to set it separately. Typed
// texts of the previous sheet are lost here.
void MarkSheetModel::setSheet(QList<SheetStudent> students, QList<EntryColumn> columns,
                              QList<SubjectPaper> papers, double assessmentMax, GradeOf gradeOf) {
    beginResetModel();
    m_students = std::move(students);
    m_columns = std::move(columns);
    m_papers = std::move(papers);
    m_assessmentMax = assessmentMax;
    m_gradeOf = std::move(gradeOf);
    m_server.clear();
    m_edits.clear();
    m_saved.clear();
    m_unsaved = false;
    // Must run before endResetModel(), because views read the cached rows as soon as the reset
    // ends, and data() expects one cached row per student.
    recomputeAll();
    endResetModel();
    Q_EMIT summaryChanged();
}

void MarkSheetModel::setServerMarks(const QList<Mark>& marks) {
    beginResetModel();
    m_server.clear();
    for (const Mark& m : marks)
        m_server.insert(m.studentId + u'\x1f' + m.paperCode.value_or(QString()), m);
    // An edit is dropped only if it still equals the text that was saved. If 45 was saved and the
    // cell was changed to 47 before the marks arrived, the texts differ and 47 stays as an edit.
    // m_unsaved is left alone, so such later typing still counts as unsaved.
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        const auto edit = m_edits.constFind(it.key());
        if (edit != m_edits.cend() && *edit == it.value())
            m_edits.erase(edit);
    }
    m_saved.clear();
    recomputeAll();
    endResetModel();
    Q_EMIT summaryChanged();
}

void MarkSheetModel::setLocked(bool locked) {
    if (m_locked == locked)
        return;
    m_locked = locked;
    // Flags depend on the lock, so the whole table is announced as changed. With an empty roster
    // the last row would be -1, which gives no valid index.
    if (!m_students.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT summaryChanged();
}

// The separator keeps id and paper code apart: without it, "1" with "23" and "12" with "3" would
// share a key. A column without paper code gives a key ending in the separator. setServerMarks()
// builds its keys the same way, and both must change together.
QString MarkSheetModel::keyOf(int row, int entryColumn) const {
    return m_students.at(row).id + u'\x1f' +
           m_columns.at(entryColumn).paperCode.value_or(QString());
}

QString MarkSheetModel::cellText(int row, int entryColumn) const {
    const QString key = keyOf(row, entryColumn);
    const auto edit = m_edits.constFind(key);
    // Presence of an edit decides, not its content, so an emptied cell stays empty instead of
    // falling back to the service's mark.
    if (edit != m_edits.cend())
        return *edit;
    const auto mark = m_server.constFind(key);
    return mark != m_server.cend() ? scoreText(mark->score) : QString();
}

// Does not look at the lock; setData() does that for edits coming from a view. Text equal to what
// the cell already shows creates no edit and leaves the unsaved flag untouched.
void MarkSheetModel::setCellText(int row, int entryColumn, const QString& text) {
    if (row < 0 || row >= m_students.size() || entryColumn < 0 || entryColumn >= m_columns.size())
        return;
    if (cellText(row, entryColumn) == text)
        return;
    m_edits.insert(keyOf(row, entryColumn), text);
    m_unsaved = true;
    recomputeRow(row);
    const int column = firstEntryColumn() + entryColumn;
    // Reaches to the last column because the row's percent and grade depend on this cell.
    Q_EMIT dataChanged(index(row, column), index(row, columnCount() - 1));
    Q_EMIT summaryChanged();
}

void MarkSheetModel::markSaved() {
    m_saved = m_edits;
    m_unsaved = false;
    Q_EMIT summaryChanged();
}

void MarkSheetModel::clearEdits() {
    beginResetModel();
    m_edits.clear();
    m_saved.clear();
    m_unsaved = false;
    recomputeAll();
    endResetModel();
    Q_EMIT summaryChanged();
}

// Covers the whole sheet, including service marks nobody has edited. Cells that yield no score are
// skipped, so the list can be shorter than the space reserved.
QList<MarkEntry> MarkSheetModel::entries() const {
    QList<MarkEntry> out;
    out.reserve(m_students.size() * m_columns.size());
    for (int r = 0; r < m_students.size(); ++r)
        for (int c = 0; c < m_columns.size(); ++c) {
            const CellReading cell = readCell(cellText(r, c), m_columns.at(c).maximum);
            if (cell.score)
                out.append({m_students.at(r).id, *cell.score, m_columns.at(c).paperCode});
        }
    return out;
}

std::optional<double> MarkSheetModel::rowPercent(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).percent : std::nullopt;
}

// Ignores typed texts, so a score that exists only as an edit does not open the audit column for
// its row.
QList<Mark> MarkSheetModel::serverMarksOf(int row) const {
    QList<Mark> out;
    for (int c = 0; c < m_columns.size(); ++c) {
        const auto mark = m_server.constFind(keyOf(row, c));
        if (mark != m_server.cend())
            out.append(*mark);
    }
    return out;
}

MarkSheetModel::RowState MarkSheetModel::computeRow(int row) const {
    RowState state;
    QList<std::optional<double>> scores(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const CellReading cell = readCell(cellText(row, c), m_columns.at(c).maximum);
        // Filled means not blank, so a cell with an invalid text can count as both filled and
        // invalid.
        if (!cell.blank)
            ++state.filled;
        if (!cell.valid)
            ++state.invalid;
        scores[c] = cell.score;
    }
    // The entry columns are the papers in order when there are papers, else
    // the one score without paper code.
    state.percent = assessmentPercentWith(m_papers, m_assessmentMax, [&](qsizetype i) {
        if (m_papers.isEmpty())
            return i < 0 ? scores.value(0) : std::optional<double>();
        return i >= 0 ? scores.value(i) : std::optional<double>();
    });
    if (state.percent && m_gradeOf)
        state.grade = m_gradeOf(*state.percent);
    return state;
}

// A row counts as entered once its filled cells equal the number of columns, even if some of them
// are invalid.
void MarkSheetModel::recomputeAll() {
    m_rows.clear();
    m_rows.reserve(m_students.size());
    m_entered = 0;
    m_invalid = 0;
    for (int r = 0; r < m_students.size(); ++r) {
        m_rows.append(computeRow(r));
        m_invalid += m_rows.last().invalid;
        if (m_rows.last().filled == m_columns.size())
            ++m_entered;
    }
}

// Adjusts the totals by the difference instead of walking the roster. With two columns, going from
// one filled cell to two adds 1 - 0 = 1 to m_entered; clearing one again adds 0 - 1 = -1.
void MarkSheetModel::recomputeRow(int row) {
    const RowState before = m_rows.at(row);
    const RowState after = computeRow(row);
    const int columns = int(m_columns.size());
    m_invalid += after.invalid - before.invalid;
    m_entered += int(after.filled == columns) - int(before.filled == columns);
    m_rows[row] = after;
}

int MarkSheetModel::auditColumn() const {
    return columnCount() - 1;
}

int MarkSheetModel::entryColumnAt(int modelColumn) const {
    const int c = modelColumn - firstEntryColumn();
    return c >= 0 && c < m_columns.size() ? c : -1;
}

int MarkSheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_students.size());
}

int MarkSheetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // Three leading columns, the entry columns, an optional percent column, then grade and audit.
    // Two entry columns with a percent column make 3 + 2 + 1 + 2 = 8, so audit is column 7 and
    // grade column 6.
    return 3 + int(m_columns.size()) + (hasPaperColumn() ? 1 : 0) + 2;
}

QVariant MarkSheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_students.size())
        return {};
    const int row = index.row();
    const int column = index.column();
    const SheetStudent& student = m_students.at(row);
    const int entry = entryColumnAt(column);
    // -1 matches no column, which switches off the percent branches below when that column is
    // absent.
    const int percentColumn = hasPaperColumn() ? firstEntryColumn() + int(m_columns.size()) : -1;
    const int gradeColumn = auditColumn() - 1;

    // Entry cells are answered completely here; roles not listed return an empty value and never
    // reach the row code below.
    if (entry >= 0) {
        const EntryColumn& c = m_columns.at(entry);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cellText(row, entry);
        case Qt::AccessibleTextRole:
            return QString(c.label + u" for "_s + student.name);
        case kEntryCellRole:
            return true;
        case kInvalidNoteRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            if (!readCell(cellText(row, entry), c.maximum).valid)
                return QString(u"0–"_s + maximumText(c.maximum) + u" only"_s);
            return {};
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    const RowState& state = m_rows.at(row);
    if (role == Qt::DisplayRole || role == Qt::UserRole) {
        if (column == 0)
            return row + 1;
        if (column == 1)
            return student.name;
        if (column == 2)
            return student.admissionNo;
        if (column == percentColumn)
            return percentText(state.percent);
        if (column == gradeColumn)
            return state.grade.isEmpty() ? u"—"_s : state.grade;
        // With service marks the text is empty and kAuditRole reports true; without them a dash is
        // shown.
        if (column == auditColumn())
            return serverMarksOf(row).isEmpty() ? u"—"_s : QString();
        return {};
    }
    if (role == Qt::AccessibleTextRole && column == auditColumn() && !serverMarksOf(row).isEmpty())
        return QString(u"Audit trail for "_s + student.name);
    if (role == kAuditRole && column == auditColumn())
        return !serverMarksOf(row).isEmpty();
    if (role == Qt::TextAlignmentRole && (column == 0 || column == percentColumn))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == kCellKindRole) {
        if (column == 0 || column == percentColumn)
            return int(CellKind::Number);
        if (column == 1)
            return int(CellKind::Person);
        // A missing grade is shown as a dash and keeps the plain text kind.
        if (column == gradeColumn && !state.grade.isEmpty())
            return int(CellKind::Badge);
        return int(CellKind::Text);
    }
    if (role == kBadgeVariantRole && column == gradeColumn)
        return int(BadgeVariant::Neutral);
    return {};
}

// Returns true for an accepted edit even when the text is unchanged and setCellText() does
// nothing.
bool MarkSheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int entry = entryColumnAt(index.column());
    if (role != Qt::EditRole || entry < 0 || m_locked || !index.isValid())
        return false;
    setCellText(index.row(), entry, value.toString());
    return true;
}

QVariant MarkSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    const int entry = entryColumnAt(section);
    if (role == Qt::DisplayRole) {
        if (entry >= 0) {
            const EntryColumn& c = m_columns.at(entry);
            QString text = c.label + u" / "_s + maximumText(c.maximum);
            // The hint goes on a second line of the header.
            if (c.hint)
                text += u'\n' + *c.hint;
            return text;
        }
        if (section == 0)
            return u"#"_s;
        if (section == 1)
            return u"Student"_s;
        if (section == 2)
            return u"Adm No"_s;
        if (hasPaperColumn() && section == firstEntryColumn() + m_columns.size())
            return u"Subject %"_s;
        if (section == auditColumn() - 1)
            return u"Grade"_s;
        if (section == auditColumn())
            return u"Audit"_s;
    }
    if (role == Qt::TextAlignmentRole && entry >= 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags MarkSheetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (entryColumnAt(index.column()) < 0)
        return f;
    // Locked entry cells lose the enabled flag as well as editing, while the other columns keep
    // their normal flags.
    if (m_locked)
        return f & ~Qt::ItemIsEnabled;
    return f | Qt::ItemIsEditable;
}

} // namespace kitabora
