#pragma once

#include "client/widgets/tablecells.h"

#include <QString>

class QPushButton;
class QTableView;
class QWidget;

namespace kitabora {

class Badge;

// Cells the welfare tables share beyond the record-table kinds.

// A cell of two lines, the value's text split at its line break: the first
// in the table's text colour, the second smaller and muted (a student's name
// with the stream below). Tables that use it set kTwoLineRowHeight.
class TwoLineDelegate : public RecordTableDelegate {
    Q_OBJECT
public:
    using RecordTableDelegate::RecordTableDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

inline constexpr int kTwoLineRowHeight = 52;

// A small table button; outlined unless `filled`.
QPushButton* smallButton(const QString& text, const QString& objectName,
                         const QString& accessibleName, bool filled = false);

// The widget a table shows in a cell (a badge and a button, a button alone),
// left-aligned with the cells' inset; the cell's own text stays the model's
// value, which assistive technology reads.
QWidget* cellWidget(const QList<QWidget*>& parts);

// A column whose cells are shown by widgets (a time with its badge, a
// button) keeps its width like a figure: a widget cannot be cut short with
// "…". The model keeps the words, which assistive technology reads.
template <typename Record>
RecordColumn<Record> overlaidColumn(const QString& header,
                                    std::function<QVariant(const Record&)> value) {
    return numberColumn<Record>(header, std::move(value));
}

// Puts `widget` over the cell, replacing what was there.
void placeInCell(QTableView* table, int row, int column, QWidget* widget);

// A colour of the palette the widget shows in ("destructive", "success",
// "warning", "muted"), light or dark.
QColor themeColour(const QWidget* widget, const QString& name);

} // namespace kitabora
