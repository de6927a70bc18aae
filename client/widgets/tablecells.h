#pragma once

#include "client/widgets/badge.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/theme.h"

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QTableView;

namespace kitabora {

// Paints a cell's text as a badge pill. The model keeps the plain word, so
// assistive technology reads the cell as it reads any other.
class BadgeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using VariantOf = std::function<BadgeVariant(const QModelIndex&)>;
    explicit BadgeDelegate(VariantOf variantOf, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const Theme& themeFor(const QPalette& palette) const;

    VariantOf m_variantOf;
    // Read from the stylesheet once per palette, not on every paint.
    mutable std::optional<Theme> m_light;
    mutable std::optional<Theme> m_dark;
};

// One column over records of one type. Built by assignment rather than by
// braces: GCC 12 fails on brace-initialised record columns.
template <typename Record>
RecordColumn<Record> column(const QString& header, std::function<QVariant(const Record&)> value,
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                            std::function<QVariant(const Record&)> decoration = {})
{
    RecordColumn<Record> c;
    c.header = header;
    c.value = std::move(value);
    c.alignment = alignment;
    c.decoration = std::move(decoration);
    return c;
}

// A person's initials in a tinted circle, for the first cell of a people table.
QPixmap initialsPixmap(const QString& initials, int diameter, const QColor& primary, qreal dpr);

// The look every read-only record table of these screens shares: whole-row
// selection, no grid, no row numbers, columns that fill the width.
// A table that `fitsRows` is as tall as its rows and leaves the rest of the
// page to what follows; otherwise it takes the room there is and scrolls.
void setUpRecordTable(QTableView* table, QAbstractItemModel* model, const QString& objectName,
                      const QString& accessibleName, bool fitsRows = false);

// Each column gets its content width plus padding; room left over is shared
// out in proportion, so wide windows show no empty band on the right.
void fitColumns(QTableView* table);

} // namespace kitabora
