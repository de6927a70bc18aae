#pragma once

#include "core/academics/entrycolumns.h"
#include "core/academics/marks.h"
#include "core/academics/markstore.h"
#include "core/academics/subjects.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kitabora {

// One row of the sheet: a student of the stream's roster.
struct SheetStudent {
    QString id;
    QString name;
    QString admissionNo;
};

// The editable mark sheet of one assessment, subject and stream: the
// service's marks, what the teacher has typed over them, and per row the
// percentage and grade those cells give. Typing a cell recomputes only its
// row and the sheet's counts, so a large class stays quick to type into.
//
// Columns: "#", "Student", "Adm No", one per entry column, "Subject %" (only
// when there are papers), "Grade", "Audit".
class MarkSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grade a row percentage earns, from the school's scale.
    using GradeOf = std::function<QString(double percent)>;

    // The cell's own note, under its text, when it is invalid.
    static constexpr int kInvalidNoteRole = Qt::UserRole + 10;
    // True on the cells a teacher types into.
    static constexpr int kEntryCellRole = Qt::UserRole + 11;
    // True on the audit cell of a student the service has marks of.
    static constexpr int kAuditRole = Qt::UserRole + 12;

    explicit MarkSheetModel(QObject* parent = nullptr);

    // A new sheet: no service marks, no edits, nothing unsaved.
    void setSheet(QList<SheetStudent> students, QList<EntryColumn> columns,
                  QList<SubjectPaper> papers, double assessmentMax, GradeOf gradeOf);
    // The service's marks for the sheet. Edits that still hold what the last
    // save sent are now the service's values and are dropped; anything typed
    // since stays.
    void setServerMarks(const QList<Mark>& marks);
    void setLocked(bool locked);
    bool locked() const { return m_locked; }

    // The teacher's text in a cell (row, entry column); marks the sheet unsaved.
    void setCellText(int row, int entryColumn, const QString& text);
    QString cellText(int row, int entryColumn) const;

    // After a successful save or submission: nothing is unsaved; the edits
    // stay on screen until the service's marks replace them.
    void markSaved();
    // Drops every edit (a discarded sheet, or values now held by the service).
    void clearEdits();

    // Every valid non-blank cell, in roster then column order, changed or not.
    QList<MarkEntry> entries() const;
    // Students whose cells are all filled in, valid or not.
    int enteredCount() const { return m_entered; }
    int invalidCount() const { return m_invalid; }
    bool unsaved() const { return m_unsaved; }
    bool hasEdits() const { return !m_edits.isEmpty(); }
    std::optional<double> rowPercent(int row) const;

    const QList<SheetStudent>& students() const { return m_students; }
    const QList<EntryColumn>& entryColumns() const { return m_columns; }
    // The service's marks of one student, in column order.
    QList<Mark> serverMarksOf(int row) const;
    bool hasPaperColumn() const { return !m_papers.isEmpty(); }

    // Model columns of the entry cells and of the audit button.
    int firstEntryColumn() const { return 3; }
    int auditColumn() const;
    int entryColumnAt(int modelColumn) const; // -1 when not an entry cell

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The counts, the unsaved flag or the lock changed.
    void summaryChanged();

private:
    struct RowState {
        std::optional<double> percent;
        QString grade;
        int filled = 0;
        int invalid = 0;
    };
    QString keyOf(int row, int entryColumn) const;
    RowState computeRow(int row) const;
    void recomputeAll();
    void recomputeRow(int row);

    QList<SheetStudent> m_students;
    QList<EntryColumn> m_columns;
    QList<SubjectPaper> m_papers;
    double m_assessmentMax = 100;
    GradeOf m_gradeOf;
    QHash<QString, Mark> m_server;   // by keyOf
    QHash<QString, QString> m_edits; // by keyOf
    QHash<QString, QString> m_saved; // the edits the last save sent
    QList<RowState> m_rows;
    int m_entered = 0;
    int m_invalid = 0;
    bool m_unsaved = false;
    bool m_locked = true;
};

} // namespace kitabora
