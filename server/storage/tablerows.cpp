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

QJsonValue emptyMember(const TableSpec& table) {
    if (table.form == TableForm::TypedBySchool)
        return QJsonObject{};
    return QJsonArray{};
}

} // namespace kitabora
