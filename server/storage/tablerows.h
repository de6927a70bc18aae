#pragma once

#include "server/storage/database.h"

#include <QJsonArray>
#include <QJsonValue>
#include <optional>

namespace kitabora {

// An extra equality condition on a read (a parent's own account rows).
struct RowFilter {
    QString column;
    QString value;
};

// Writes one bootstrap member (an array, or an object keyed by school id for
// the per-school typed members) as rows owned by one school, in member order.
// Runs inside the caller's transaction.
bool insertMember(Database& database, const TableSpec& table, const QString& ownerSchoolId,
                  const QJsonValue& member, QString* error);

// Reads one bootstrap member back in its wire shape, store order kept.
// Typed records leave out absent (NULL) fields; raw rows carry every column.
std::optional<QJsonValue> readMember(const Database& database, const TableSpec& table,
                                     const QString& ownerSchoolId,
                                     const std::optional<RowFilter>& filter, QString* error);

// A stored value in its JSON form, as Qt SQL reads it: NULL as null, a JSON
// column parsed (null when it holds no list or object).
QJsonValue jsonFromSql(ColumnType type, const QVariant& value);

// SELECT of a table's columns, in column order, for one owner school (and
// the filter's column), in store order; one "?" per condition.
QString selectStatement(const TableSpec& table, const std::optional<RowFilter>& filter);

// The empty value of a member: [] or {}.
QJsonValue emptyMember(const TableSpec& table);

} // namespace kitabora
