#pragma once

#include <QList>
#include <QString>

namespace kitabora {

// How a column's value travels between JSON and SQL.
enum class ColumnType { Text, Integer, Number, Bool, Json };

struct ColumnSpec {
    QString name; // snake_case SQL column
    QString key;  // member name in the JSON row (the column itself for raw tables)
    ColumnType type = ColumnType::Text;
};

// Where a table sits in the bootstrap answer.
enum class TableForm {
    TypedList,     // typed.<member>: array of camelCase records
    TypedBySchool, // typed.<member>: object school id -> record (first column is the key)
    Raw,           // raw.<member>: array of snake_case rows
};

// What a parent's bootstrap carries of a table: parents see the school's
// structure and notices and their own account, never another family's or
// the staff's records.
enum class ParentScope { Shared, OwnUser, Hidden };

struct TableSpec {
    QString name;   // SQL table
    QString member; // bootstrap member
    TableForm form = TableForm::Raw;
    ParentScope parentScope = ParentScope::Hidden;
    QString ownUserColumn; // for ParentScope::OwnUser
    QList<ColumnSpec> columns;

    // For answers written as JSON text: the columns of a row object in the
    // order of their keys (a parsed object's order), without the school key
    // of a per-school collection, and each key as it opens its member.
    QList<qsizetype> keyOrder;
    QList<QByteArray> keyTexts; // "\"key\":", by column

    const ColumnSpec* column(const QString& name) const;
};

// Storage-only columns present in every table: the school whose bootstrap
// the row belongs to, and its position in that bootstrap (store order).
inline QString ownerColumn() {
    return QStringLiteral("owner_school_id");
}
inline QString orderColumn() {
    return QStringLiteral("row_order");
}

// Every table of the service database, from the record descriptions: typed
// collections first, then the raw tables in bootstrap order.
QList<TableSpec> schemaTables();

} // namespace kitabora
