#include "client/widgets/recordtablemodel.h"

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
    return parent.isValid() ? 0 : m_rows;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const TableColumn& column = m_columns.at(index.column());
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
    if (role == Qt::TextAlignmentRole && column.kind == CellKind::Number)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

} // namespace kitabora
