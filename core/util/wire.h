#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace kitabora {

// Conversions from the service's wire rows (snake_case, JSON nulls, numbers
// that may arrive as numeric text) into client form.

QString toCamelKey(QStringView key);
QJsonObject convertRow(const QJsonObject& row);
QList<QJsonObject> convertRows(const QJsonArray& rows);

double numberOr0(const QJsonValue& value); // non-finite values read as 0
// Counts and positions: numberOr0 truncated toward zero and kept inside int's
// range, so an absurd number from the wire can never overflow the conversion.
int intOr0(const QJsonValue& value);
int clampToInt(double value);
QString textOrEmpty(const QJsonValue& value);
// Shortest plain decimal text of a number: 12, 12.5, 12500000 (never exponent form).
QString plainNumber(double value);
std::optional<QString> optionalText(const QJsonValue& value);
bool boolOrFalse(const QJsonValue& value);
QStringList textList(const QJsonValue& value);
QJsonArray toJsonArray(const QStringList& texts);

// Optional values of the client form: absent when the value is absent or null.
std::optional<bool> optionalBool(const QJsonValue& value);
std::optional<int> optionalInt(const QJsonValue& value);

// One entry per record keyed by id; a later record with the same id wins.
template <typename Record> QHash<QString, QString> nameById(const QList<Record>& records) {
    QHash<QString, QString> names;
    names.reserve(records.size());
    for (const Record& r : records)
        names.insert(r.id, r.name);
    return names;
}

} // namespace kitabora
