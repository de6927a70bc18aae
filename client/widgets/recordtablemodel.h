#pragma once

#include "client/widgets/badgevariant.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>

namespace kitabora {

// How the cells of a column are drawn. The column carries it, so a table's
// one delegate (RecordTableDelegate) draws every cell by its own column's
// kind, wherever the column stands.
enum class CellKind {
    Text,   // the value as text, cut with "…" when the column is narrow
    Number, // right-aligned figures, never cut
    Badge,  // the value in a pill of the column's badge variant
    Person, // the initials of the value in a circle, then the value
};

// What the model answers besides display, alignment and decoration.
inline constexpr int kCellKindRole = Qt::UserRole + 1;     // int(CellKind)
inline constexpr int kBadgeVariantRole = Qt::UserRole + 2; // int(BadgeVariant), Badge cells only

// One column of a record table: its header, the cell value of a row, and
// optionally the alignment and decoration (an icon or colour) of a cell, how
// its cells are drawn and, for badges, the variant of a row's badge.
struct TableColumn {
    QString header;
    std::function<QVariant(int row)> value;
    std::function<Qt::Alignment(int row)> alignment = {};
    std::function<QVariant(int row)> decoration = {};
    CellKind kind = CellKind::Text;
    std::function<BadgeVariant(int row)> badge = {};
};

// The same, for columns over a list of records of one type. The column
// makers in tablecells.h (textColumn, numberColumn, badgeColumn,
// personColumn) fill one in.
template <typename Record> struct RecordColumn {
    using Cell = std::function<QVariant(const Record&)>;
    RecordColumn() = default;
    RecordColumn(QString header_, Cell value_,
                 Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter,
                 Cell decoration_ = nullptr)
        : header(std::move(header_))
        , value(std::move(value_))
        , alignment(alignment_)
        , decoration(std::move(decoration_)) {}
    QString header;
    Cell value;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Cell decoration;
    CellKind kind = CellKind::Text;
    std::function<BadgeVariant(const Record&)> badge;
};

// The one table model of the client: a row count and a list of column
// definitions. Display and sort values are the columns' values (sort with a
// QSortFilterProxyModel); Qt::UserRole gives the same raw value.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordTableModel(QObject* parent = nullptr);

    void reset(int rowCount, QList<TableColumn> columns);

    // Holds its own copy of the records for the columns to read.
    template <typename Record>
    void setRecords(QList<Record> records, const QList<RecordColumn<Record>>& columns) {
        auto held = std::make_shared<const QList<Record>>(std::move(records));
        QList<TableColumn> defs;
        defs.reserve(columns.size());
        for (const RecordColumn<Record>& c : columns) {
            TableColumn def{c.header,
                            [held, f = c.value](int row) { return f(held->at(row)); },
                            [a = c.alignment](int) { return a; },
                            {},
                            c.kind,
                            {}};
            if (c.decoration)
                def.decoration = [held, f = c.decoration](int row) { return f(held->at(row)); };
            if (c.badge)
                def.badge = [held, f = c.badge](int row) { return f(held->at(row)); };
            defs.append(std::move(def));
        }
        reset(int(held->size()), std::move(defs));
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The kind of a column's cells (Text for a column that does not exist).
    CellKind kindOf(int column) const;

    // Makes `column` a column of tick boxes: `checked` says whether a row is
    // ticked, `toggle` runs when the user ticks or clears one. The model holds
    // no selection of its own; the owner keeps it and answers `checked`.
    void setCheckColumn(int column, std::function<bool(int row)> checked,
                        std::function<void(int row, bool on)> toggle);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Repaints the tick boxes after the owner changed its selection.
    void checksChanged();
    // Changes one column's header without rebuilding the rows.
    void setHeaderText(int column, const QString& text);

private:
    int m_rows = 0;
    QList<TableColumn> m_columns;
    int m_checkColumn = -1;
    std::function<bool(int)> m_checked;
    std::function<void(int, bool)> m_toggle;
};

} // namespace kitabora
