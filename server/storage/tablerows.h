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

// The rows a write changed in one member, for the audit trail.
struct MemberChanges {
    QStringList records; // "table:id", or "table" when the table has no ids
    QJsonArray before;
    QJsonArray after;
};

// Brings one school's rows of a member from `before` to `after` (both in the
// bootstrap's shape): rows with an id are inserted, updated or deleted one by
// one, a new row going before the others when it comes first; a table
// without ids is written again whole when anything in it differs. Runs
// inside the caller's transaction; `changes` receives what changed.
bool storeMemberChanges(Database& database, const TableSpec& table, const QString& ownerSchoolId,
                        const QJsonValue& before, const QJsonValue& after, MemberChanges* changes,
                        QString* error);

// The empty value of a member: [] or {}.
QJsonValue emptyMember(const TableSpec& table);

} // namespace kitabora
