#pragma once

#include "client/widgets/tablecells.h"
#include "client/widgets/theme.h"

#include <QTableView>

#include <optional>

namespace kitabora {

class MarkSheetModel;

// Draws the entry cells of a mark sheet as inputs (a red border and the
// allowed range under an invalid one) and edits them with a line edit in
// which Enter and Down go one row down and Up one row up.
class MarkCellDelegate : public RecordTableDelegate {
    Q_OBJECT
public:
    explicit MarkCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

Q_SIGNALS:
    void moveRequested(bool down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Theme& theme(const QPalette& palette) const;
    mutable std::optional<Theme> m_light;
    mutable std::optional<Theme> m_dark;
};

// The mark sheet table: typing goes straight into the current entry cell,
// and the focus moves through the entry cells row by row.
class MarkSheetView : public QTableView {
    Q_OBJECT
public:
    explicit MarkSheetView(MarkSheetModel* model, QWidget* parent = nullptr);

    // Moves the current cell one row down or up within the entry cells.
    void moveCell(bool down);
    // The entry cell with this number (row by row), made current.
    void focusCell(int cell);
    // The number of the current entry cell, -1 when the current cell is not one.
    int currentCell() const;

private:
    MarkSheetModel* m_model;
};

} // namespace kitabora
