/*
 * Translates core's table descriptions into table specs, keeping their order. Each description
 * passes through tableSpec, which maps its enums to the storage ones and works out the JSON key
 * texts and key order once, so that writing a row needs no sorting.
 */
#include "server/storage/schema.h"

#include "core/store/bootstrapstep.h"

#include <algorithm>

namespace kitabora {

namespace {

ColumnType columnType(ValueType type) {
    switch (type) {
    case ValueType::Integer:
        return ColumnType::Integer;
    // Money and cents share the plain number column; PostgresDialect makes it DOUBLE PRECISION.
    case ValueType::Number:
    case ValueType::Money:
    case ValueType::Cents:
        return ColumnType::Number;
    case ValueType::Bool:
        return ColumnType::Bool;
    case ValueType::Json:
        return ColumnType::Json;
    case ValueType::Text:
    case ValueType::OptionalText:
        break;
    }
    return ColumnType::Text;
}

TableForm formOf(Section section) {
    switch (section) {
    case Section::Typed:
        return TableForm::TypedList;
    case Section::TypedBySchool:
        return TableForm::TypedBySchool;
    case Section::Raw:
    case Section::Nested:
        break;
    }
    return TableForm::Raw;
}

// Falls back to Hidden, so a view without a case of its own shows parents nothing.
ParentScope scopeOf(ParentView view) {
    switch (view) {
    case ParentView::Shared:
        return ParentScope::Shared;
    case ParentView::OwnUser:
        return ParentScope::OwnUser;
    case ParentView::Hidden:
        break;
    }
    return ParentScope::Hidden;
}

TableSpec tableSpec(const TableDescription& d) {
    TableSpec t;
    t.name = d.table;
    t.member = d.member;
    t.form = formOf(d.section);
    t.parentScope = scopeOf(d.parent);
    t.ownUserColumn = d.ownUserColumn;
    for (const ColumnDescription& c : d.columns)
        t.columns.append({c.name, d.wireKey(c), columnType(c.type)});
    // Every column gets a key text, even the school key that keyOrder leaves out, so one index
    // fits both columns and keyTexts. Keys are not JSON-escaped and must contain no quotes or
    // backslashes.
    for (qsizetype i = 0; i < t.columns.size(); ++i) {
        t.keyTexts.append('"' + t.columns[i].key.toUtf8() + "\":");
        if (i > 0 || t.form != TableForm::TypedBySchool)
            t.keyOrder.append(i);
    }
    // Sorts indexes, not columns: a per-school table with the keys schoolId, name, city gets the
    // order 2, 1.
    std::stable_sort(t.keyOrder.begin(), t.keyOrder.end(),
                     [&](qsizetype a, qsizetype b) { return t.columns[a].key < t.columns[b].key; });
    return t;
}

} // namespace

// The pointer leads into columns and holds until that list changes; null means no such column.
const ColumnSpec* TableSpec::column(const QString& columnName) const {
    for (const ColumnSpec& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

QList<TableSpec> schemaTables() {
    // One table per bootstrap table, described once in core.
    QList<TableSpec> tables;
    for (const TableDescription& d : bootstrapTables())
        tables.append(tableSpec(d));
    return tables;
}

} // namespace kitabora
