#pragma once

#include "client/widgets/recordtablemodel.h"
#include "client/widgets/theme.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QTableView;

namespace kitabora {

// Column makers for RecordTableModel: each column says how its cells are
// drawn, so nothing depends on where a column stands.
//
//     using M = StaffMember;
//     model->setRecords<M>(staff, {
//         personColumn<M>(u"Staff Member"_s, [](const M& m) { return m.name; }),
//         textColumn<M>(u"Department"_s, [](const M& m) { return m.department; }),
//         numberColumn<M>(u"Days"_s, [](const M& m) { return m.days; }),
//         badgeColumn<M>(u"Status"_s, [](const M& m) { return statusLabel(m); },
//                        [](const M& m) { return m.status == u"active" ? BadgeVariant::Neutral
//                                                                      : BadgeVariant::Outline; }),
//     });
//
// Built by assignment rather than by braces: GCC 12 fails on brace-initialised
// record columns.
template <typename Record>
RecordColumn<Record> textColumn(const QString& header,
                                std::function<QVariant(const Record&)> value) {
    RecordColumn<Record> c;
    c.header = header;
    c.value = std::move(value);
    return c;
}

// Figures: right-aligned, header included, and never cut short.
template <typename Record>
RecordColumn<Record> numberColumn(const QString& header,
                                  std::function<QVariant(const Record&)> value) {
    RecordColumn<Record> c = textColumn<Record>(header, std::move(value));
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    c.kind = CellKind::Number;
    return c;
}

// A status word in a pill. The model keeps the plain word, so assistive
// technology reads the cell as it reads any other.
template <typename Record>
RecordColumn<Record> badgeColumn(const QString& header,
                                 std::function<QVariant(const Record&)> value,
                                 std::function<BadgeVariant(const Record&)> variant) {
    RecordColumn<Record> c = textColumn<Record>(header, std::move(value));
    c.kind = CellKind::Badge;
    c.badge = std::move(variant);
    return c;
}

// A person's name after their initials in a tinted circle.
template <typename Record>
RecordColumn<Record> personColumn(const QString& header,
                                  std::function<QVariant(const Record&)> name) {
    RecordColumn<Record> c = textColumn<Record>(header, std::move(name));
    c.kind = CellKind::Person;
    return c;
}

// Draws every cell of a record table by its column's CellKind, inset from the
// cell's edges by the same spacing as the header's labels, so each column's
// cells line up under its header.
class RecordTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RecordTableDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A cell cut short shows its whole text as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The inset of cell content from the cell's left and right edges.
    int inset(const QPalette& palette) const;

private:
    const Theme& themeFor(const QPalette& palette) const;

    // Read from the stylesheet once per palette, not on every paint.
    mutable std::optional<Theme> m_light;
    mutable std::optional<Theme> m_dark;
};

// The look every read-only record table shares: whole-row selection, no
// grid, no row numbers, RecordTableDelegate for the cells, and columns that
// fill the width. A table that `fitsRows` is as tall as its rows and leaves
// the rest of the page to what follows; otherwise it takes the room there is
// and scrolls.
void setUpRecordTable(QTableView* table, QAbstractItemModel* model, const QString& objectName,
                      const QString& accessibleName, bool fitsRows = false);

// Each column gets its content width; room left over is shared out in
// proportion, so wide windows show no empty band on the right. When the
// columns do not fit, the text columns give up width (their cells are cut
// with "…") down to their header's width, figures and badges keep theirs,
// so the table does not scroll sideways.
void fitColumns(QTableView* table);

} // namespace kitabora
