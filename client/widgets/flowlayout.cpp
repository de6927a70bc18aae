/*
 * Places items in rows at their size hints and wraps when the next one does not fit. Measuring and
 * placing share one routine, arrange, which moves items only when told to, so the height reported
 * for a width matches the later placement at that width. Items that report themselves empty, such
 * as hidden widgets, take no room or spacing.
 */
#include "client/widgets/flowlayout.h"

#include <QWidget>

namespace kitabora {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items and QLayout does not delete them; the widgets belong to their
    // parent.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Gives null outside the range, which is how Qt's layout code finds the end of the items.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    // Ownership of the taken item passes to the caller.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // A measuring pass: arrange never reads the rectangle's height, so zero will do.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // Rows can shrink to one item each, so the widest and the tallest single item set the minimum.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row holding everything is the preferred shape.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Split into rows first so that each row can be packed to the right.
    QList<QList<QLayoutItem*>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // With width 200, spacing 8 and three items of 90, two fit (188) and the third would need
        // 286, so it wraps. An item wider than the area still goes into an empty row, so no row is
        // left blank.
        if (!rows.last().isEmpty() && rowWidth + m_spacing + w > area.width()) {
            rows.append(QList<QLayoutItem*>());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : m_spacing) + w;
        rows.last().append(item);
    }
    int y = area.y();
    for (const auto& row : rows) {
        if (row.isEmpty())
            continue;
        int used = 0;
        int height = 0;
        for (const QLayoutItem* item : row) {
            used += (used > 0 ? m_spacing : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        // QRect::right() is one less than the true edge, hence the + 1. A row using 188 of 200
        // starts at 12.
        int x = m_right ? area.right() + 1 - used : area.x();
        for (QLayoutItem* item : row) {
            const QSize hint = item->sizeHint();
            // Lower items are centred in their row: a height of 20 in a row of 30 starts 5 down.
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
            x += hint.width() + m_spacing;
        }
        y += height + m_spacing;
    }
    const QMargins m = contentsMargins();
    // Each row added a spacing after itself, so the last is taken off. Two rows of 30 with spacing
    // 8 advance y by 76 and end at 68.
    const int bottom = y > area.y() ? y - m_spacing : y;
    return bottom - rect.y() + m.bottom();
}

} // namespace kitabora
