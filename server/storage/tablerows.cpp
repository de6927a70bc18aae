#include "server/storage/tablerows.h"

#include "core/util/wire.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QVariant nullOf(ColumnType type) {
    switch (type) {
    case ColumnType::Integer:
        return QVariant(QMetaType::fromType<qlonglong>());
    case ColumnType::Number:
        return QVariant(QMetaType::fromType<double>());
    case ColumnType::Bool:
        return QVariant(QMetaType::fromType<bool>());
    case ColumnType::Text:
    case ColumnType::Json:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return plainNumber(value.toDouble());
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QVariant toSql(ColumnType type, const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return nullOf(type);
    switch (type) {
    case ColumnType::Integer:
        return QVariant::fromValue<qlonglong>(std::llround(numberOr0(value)));
    case ColumnType::Number:
        return numberOr0(value);
    case ColumnType::Bool:
        return value.isString() ? QVariant(value.toString() == u"true") : QVariant(value.toBool());
    case ColumnType::Text:
    case ColumnType::Json:
        break;
    }
    return textOf(value);
}

} // namespace

QJsonValue jsonFromSql(ColumnType type, const QVariant& value) {
    if (value.isNull())
        return QJsonValue::Null;
    switch (type) {
    case ColumnType::Integer:
        return QJsonValue(value.toLongLong());
    case ColumnType::Number:
        return value.toDouble();
    case ColumnType::Bool:
        return value.toBool();
    case ColumnType::Json: {
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        if (doc.isArray())
            return doc.array();
        if (doc.isObject())
            return doc.object();
        return QJsonValue::Null;
    }
    case ColumnType::Text:
        break;
    }
    return value.toString();
}

namespace {

QString insertStatement(const TableSpec& table) {
    QStringList names{SqlDialect::quoted(ownerColumn()), SqlDialect::quoted(orderColumn())};
    for (const ColumnSpec& c : table.columns)
        names << SqlDialect::quoted(c.name);
    QStringList marks;
    marks.fill(u"?"_s, names.size());
    return u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(SqlDialect::quoted(table.name),
                                                    names.join(u", "_s), marks.join(u", "_s));
}

} // namespace

QString selectStatement(const TableSpec& table, const std::optional<RowFilter>& filter) {
    QStringList names;
    for (const ColumnSpec& c : table.columns)
        names << SqlDialect::quoted(c.name);
    QString sql = u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(
        names.join(u", "_s), SqlDialect::quoted(table.name), SqlDialect::quoted(ownerColumn()));
    if (filter)
        sql += u" AND "_s + SqlDialect::quoted(filter->column) + u" = ?"_s;
    return sql + u" ORDER BY "_s + SqlDialect::quoted(orderColumn());
}

namespace {

// The rows of a member: the per-school typed members become one row per
// school, the key going into the first column.
QList<QJsonObject> rowsOf(const TableSpec& table, const QJsonValue& member) {
    QList<QJsonObject> rows;
    if (table.form == TableForm::TypedBySchool) {
        const QJsonObject bySchool = member.toObject();
        for (auto it = bySchool.begin(); it != bySchool.end(); ++it) {
            QJsonObject row = it.value().toObject();
            row.insert(table.columns.first().key, it.key());
            rows.append(row);
        }
        return rows;
    }
    const QJsonArray array = member.toArray();
    rows.reserve(array.size());
    for (const QJsonValue& v : array)
        rows.append(v.toObject());
    return rows;
}

} // namespace

bool insertMember(Database& database, const TableSpec& table, const QString& ownerSchoolId,
                  const QJsonValue& member, QString* error) {
    QSqlQuery query(database.connection());
    if (!query.prepare(insertStatement(table)))
        return database.exec(query, error);
    const QList<QJsonObject> rows = rowsOf(table, member);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        query.addBindValue(ownerSchoolId);
        query.addBindValue(QVariant::fromValue<qlonglong>(i));
        for (const ColumnSpec& c : table.columns)
            query.addBindValue(toSql(c.type, rows[i].value(c.key)));
        if (!database.exec(query, error)) {
            if (error)
                *error = table.name + u": "_s + *error;
            return false;
        }
    }
    return true;
}

std::optional<QJsonValue> readMember(const Database& database, const TableSpec& table,
                                     const QString& ownerSchoolId,
                                     const std::optional<RowFilter>& filter, QString* error) {
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    query.prepare(selectStatement(table, filter));
    query.addBindValue(ownerSchoolId);
    if (filter)
        query.addBindValue(filter->value);
    if (!database.exec(query, error))
        return std::nullopt;

    const bool typed = table.form != TableForm::Raw;
    QJsonArray array;
    QJsonObject bySchool;
    while (query.next()) {
        QJsonObject row;
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const ColumnSpec& c = table.columns[i];
            const QJsonValue value = jsonFromSql(c.type, query.value(int(i)));
            if (!(typed && value.isNull()))
                row.insert(c.key, value);
        }
        if (table.form == TableForm::TypedBySchool) {
            const QString key = row.take(table.columns.first().key).toString();
            bySchool.insert(key, row);
        } else {
            array.append(row);
        }
    }
    if (table.form == TableForm::TypedBySchool)
        return QJsonValue(bySchool);
    return QJsonValue(array);
}

namespace {

// Row position by id, or nothing when an id is missing or repeated.
std::optional<QHash<QString, qsizetype>> indexById(const QList<QJsonObject>& rows,
                                                   const QString& key) {
    QHash<QString, qsizetype> index;
    index.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString id = rows[i].value(key).toString();
        if (id.isEmpty() || index.contains(id))
            return std::nullopt;
        index.insert(id, i);
    }
    return index;
}

bool rewriteMember(Database& database, const TableSpec& table, const QString& owner,
                   const QJsonValue& after, QString* error) {
    QSqlQuery remove(database.connection());
    remove.prepare(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(SqlDialect::quoted(table.name),
                                                        SqlDialect::quoted(ownerColumn())));
    remove.addBindValue(owner);
    return database.exec(remove, error) && insertMember(database, table, owner, after, error);
}

std::optional<std::pair<qlonglong, qlonglong>>
orderRange(const Database& database, const TableSpec& table, const QString& owner, QString* error) {
    QSqlQuery query(database.connection());
    query.prepare(u"SELECT MIN(%1), MAX(%1) FROM %2 WHERE %3 = ?"_s.arg(
        SqlDialect::quoted(orderColumn()), SqlDialect::quoted(table.name),
        SqlDialect::quoted(ownerColumn())));
    query.addBindValue(owner);
    if (!database.exec(query, error) || !query.next())
        return std::nullopt;
    if (query.isNull(0))
        return std::pair<qlonglong, qlonglong>{0, -1};
    return std::pair{query.value(0).toLongLong(), query.value(1).toLongLong()};
}

bool insertRow(Database& database, const TableSpec& table, const QString& owner, qlonglong order,
               const QJsonObject& row, QString* error) {
    QSqlQuery query(database.connection());
    query.prepare(insertStatement(table));
    query.addBindValue(owner);
    query.addBindValue(order);
    for (const ColumnSpec& c : table.columns)
        query.addBindValue(toSql(c.type, row.value(c.key)));
    return database.exec(query, error);
}

bool updateRow(Database& database, const TableSpec& table, const QString& owner, const QString& id,
               const QJsonObject& row, QString* error) {
    QStringList sets;
    for (const ColumnSpec& c : table.columns)
        sets << SqlDialect::quoted(c.name) + u" = ?"_s;
    QSqlQuery query(database.connection());
    query.prepare(u"UPDATE %1 SET %2 WHERE %3 = ? AND %4 = ?"_s.arg(
        SqlDialect::quoted(table.name), sets.join(u", "_s), SqlDialect::quoted(ownerColumn()),
        SqlDialect::quoted(u"id"_s)));
    for (const ColumnSpec& c : table.columns)
        query.addBindValue(toSql(c.type, row.value(c.key)));
    query.addBindValue(owner);
    query.addBindValue(id);
    return database.exec(query, error);
}

bool deleteRow(Database& database, const TableSpec& table, const QString& owner, const QString& id,
               QString* error) {
    QSqlQuery query(database.connection());
    query.prepare(u"DELETE FROM %1 WHERE %2 = ? AND %3 = ?"_s.arg(SqlDialect::quoted(table.name),
                                                                  SqlDialect::quoted(ownerColumn()),
                                                                  SqlDialect::quoted(u"id"_s)));
    query.addBindValue(owner);
    query.addBindValue(id);
    return database.exec(query, error);
}

} // namespace

bool storeMemberChanges(Database& database, const TableSpec& table, const QString& ownerSchoolId,
                        const QJsonValue& before, const QJsonValue& after, MemberChanges* changes,
                        QString* error) {
    const QList<QJsonObject> old = rowsOf(table, before);
    const QList<QJsonObject> now = rowsOf(table, after);
    if (old == now)
        return true;
    const ColumnSpec* id = table.form == TableForm::TypedBySchool ? nullptr : table.column(u"id"_s);
    const auto oldIndex = id ? indexById(old, id->key) : std::nullopt;
    const auto nowIndex = id ? indexById(now, id->key) : std::nullopt;
    if (!oldIndex || !nowIndex) {
        changes->records.append(table.name);
        for (const QJsonObject& row : old)
            changes->before.append(row);
        for (const QJsonObject& row : now)
            changes->after.append(row);
        return rewriteMember(database, table, ownerSchoolId, after, error);
    }

    for (auto it = oldIndex->cbegin(); it != oldIndex->cend(); ++it) {
        if (nowIndex->contains(it.key()))
            continue;
        changes->records.append(table.name + u':' + it.key());
        changes->before.append(old[it.value()]);
        if (!deleteRow(database, table, ownerSchoolId, it.key(), error))
            return false;
    }
    // New rows ahead of every kept row go before them; all others after.
    qsizetype firstKept = now.size();
    for (qsizetype i = 0; i < now.size(); ++i)
        if (oldIndex->contains(now[i].value(id->key).toString())) {
            firstKept = i;
            break;
        }
    std::optional<std::pair<qlonglong, qlonglong>> range;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QJsonObject& row = now[i];
        const QString key = row.value(id->key).toString();
        const auto was = oldIndex->constFind(key);
        if (was != oldIndex->cend()) {
            if (old[was.value()] == row)
                continue;
            changes->records.append(table.name + u':' + key);
            changes->before.append(old[was.value()]);
            changes->after.append(row);
            if (!updateRow(database, table, ownerSchoolId, key, row, error))
                return false;
            continue;
        }
        if (!range && !(range = orderRange(database, table, ownerSchoolId, error)))
            return false;
        const qlonglong order = i < firstKept ? range->first - (firstKept - i) : ++range->second;
        changes->records.append(table.name + u':' + key);
        changes->after.append(row);
        if (!insertRow(database, table, ownerSchoolId, order, row, error))
            return false;
    }
    return true;
}

QJsonValue emptyMember(const TableSpec& table) {
    if (table.form == TableForm::TypedBySchool)
        return QJsonObject{};
    return QJsonArray{};
}

} // namespace kitabora
