/*
 * Answers a view's questions from a row count and a list of column definitions, calling a column's
 * functions with the row number instead of storing cells. Replacing the two happens inside a model
 * reset, so views drop their old indexes and read again. Ticks are not stored either: reading one
 * asks the owner's function, and setting one tells the owner before the view hears of it. The
 * choice of check column is kept apart from the definitions and so survives a reset.
 */
#include "client/widgets/recordtablemodel.h"

using namespace Qt::StringLiterals;

namespace kitabora {

RecordTableModel::RecordTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void RecordTableModel::reset(int rowCount, QList<TableColumn> columns) {
    beginResetModel();
    m_rows = rowCount;
    m_columns = std::move(columns);
    endResetModel();
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    // Rows hang only from the invalid root index; answering 0 under a cell keeps the table from
    // looking like a tree.
    return parent.isValid() ? 0 : m_rows;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const TableColumn& column = m_columns.at(index.column());
    // Just these two roles are special to the check column. The others go on to the switch, so it
    // can still have a value and a kind.
    if (index.column() == m_checkColumn && m_checked) {
        if (role == Qt::CheckStateRole)
            return m_checked(index.row()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return m_checked(index.row()) ? u"Selected"_s : u"Not selected"_s;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::UserRole:
        return column.value ? column.value(index.row()) : QVariant();
    case Qt::TextAlignmentRole:
        if (column.alignment)
            return QVariant::fromValue(column.alignment(index.row()));
        return {};
    case Qt::DecorationRole:
        return column.decoration ? column.decoration(index.row()) : QVariant();
    case kCellKindRole:
        return int(column.kind);
    case kBadgeVariantRole:
        if (column.kind == CellKind::Badge)
            return int(column.badge ? column.badge(index.row()) : BadgeVariant::Neutral);
        return {};
    default:
        return {};
    }
}

// Sends no signal itself. With an empty `checked` the column stays an ordinary one, since data and
// flags both test for it.
void RecordTableModel::setCheckColumn(int column, std::function<bool(int)> checked,
                                      std::function<void(int, bool)> toggle) {
    m_checkColumn = column;
    m_checked = std::move(checked);
    m_toggle = std::move(toggle);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_checkColumn && m_checked)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != m_checkColumn ||
        !m_toggle || index.row() >= m_rows)
        return false;
    // The owner is told first, so a view that answers dataChanged reads the new state through
    // m_checked. A partial tick counts as off.
    m_toggle(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void RecordTableModel::checksChanged() {
    // Without rows the last index would be row -1, which is no valid end for the range.
    if (m_checkColumn >= 0 && m_rows > 0)
        Q_EMIT dataChanged(index(0, m_checkColumn), index(m_rows - 1, m_checkColumn),
                           {Qt::CheckStateRole});
}

void RecordTableModel::setHeaderText(int column, const QString& text) {
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).header == text)
        return;
    m_columns[column].header = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

CellKind RecordTableModel::kindOf(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).kind : CellKind::Text;
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TableColumn& column = m_columns.at(section);
    if (role == Qt::DisplayRole)
        return column.header;
    if (role == kCellKindRole)
        return int(column.kind);
    // Numeric columns are right-aligned, and so are their headers.
    if (role == Qt::TextAlignmentRole && column.alignment && m_rows > 0)
        return QVariant::fromValue(column.alignment(0));
    // Reached by a Number column that has no alignment function, or has one but no row 0 to ask it
    // about.
    if (role == Qt::TextAlignmentRole && column.kind == CellKind::Number)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

} // namespace kitabora
