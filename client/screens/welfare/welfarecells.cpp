/*
 * Draws and builds the table cells that plain record columns do not cover: text in two lines, and
 * widgets laid over a cell. The delegate splits a cell's text at its first line break, for
 * painting and for the size hint alike, and hands text without a break to RecordTableDelegate. For
 * widget cells a caller makes the parts, packs them into one row with cellWidget and lays that row
 * over the model's index with placeInCell.
 */
#include "client/screens/welfare/welfarecells.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

void TwoLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QString text = index.data().toString();
    const qsizetype cut = text.indexOf(u'\n');
    if (cut < 0) {
        RecordTableDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Cleared after initStyleOption, which fills the text in. The style then draws only the cell's
    // background and state, and the raw text does not show beneath the two lines painted below.
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const int pad = inset(option.palette);
    const QRect room = option.rect.adjusted(pad, 4, -pad, -4);
    QFont small = option.font;
    // One point smaller than the first line, but not below 7: 9 gives 8, and 7.5 gives 7.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    const QFontMetrics main(option.font);
    const QFontMetrics minor(small);
    // Centres both lines as one block. In a 52 pixel row starting at 0 the centre is 25, so line
    // heights of 16 and 14 put the top at 10.
    const int top = room.center().y() - (main.height() + minor.height()) / 2;

    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(room.left(), top, room.width(), main.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      main.elidedText(text.left(cut), Qt::ElideRight, room.width()));
    painter->setFont(small);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(QRect(room.left(), top + main.height(), room.width(), minor.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      minor.elidedText(text.mid(cut + 1), Qt::ElideRight, room.width()));
    painter->restore();
}

QSize TwoLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QString text = index.data().toString();
    const qsizetype cut = text.indexOf(u'\n');
    if (cut < 0)
        return RecordTableDelegate::sizeHint(option, index);
    const QFontMetrics main(option.font);
    // The second line is measured in the larger font too, although paint draws it smaller.
    const int width =
        std::max(main.horizontalAdvance(text.left(cut)), main.horizontalAdvance(text.mid(cut + 1)));
    return {width + 2 * inset(option.palette), kTwoLineRowHeight};
}

QPushButton* smallButton(const QString& text, const QString& objectName,
                         const QString& accessibleName, bool filled) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setProperty("size", u"small"_s);
    if (!filled)
        button->setProperty("variant", u"outline"_s);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* cellWidget(const QList<QWidget*>& parts) {
    auto* cell = new QWidget;
    cell->setObjectName(u"tableCell"_s);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    for (QWidget* part : parts)
        row->addWidget(part, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the parts together at the left.
    row->addStretch(1);
    return cell;
}

QColor themeColour(const QWidget* widget, const QString& name) {
    // The theme follows the palette's base colour: a lightness of 127 counts as dark, 128 as
    // light.
    const bool dark = widget->palette().color(QPalette::Base).lightness() < 128;
    return Theme::load(dark).colour(name);
}

void placeInCell(QTableView* table, int row, int column, QWidget* widget) {
    // The widget fills its own background, otherwise the cell text painted by the table would show
    // through around its parts.
    widget->setAutoFillBackground(true);
    widget->setBackgroundRole(QPalette::Base);
    // The table takes ownership of the widget and deletes the one it replaces, so callers must not
    // keep pointers to old cells. The table needs its model set first.
    table->setIndexWidget(table->model()->index(row, column), widget);
}

} // namespace kitabora
