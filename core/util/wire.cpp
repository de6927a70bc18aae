/*
 * Reads loosely typed JSON values into plain numbers, texts, booleans and lists, and turns
 * snake_case rows into camelCase objects. A value that cannot be used gives a default, never an
 * error. The integer readers build on numberOr0 and clampToInt, the text readers on textOrEmpty
 * and plainNumber, so a value is read the same way whichever caller asks.
 */
#include "core/util/wire.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kitabora {

QString plainNumber(double value) {
    // Below this bound a whole double fits qint64 exactly, so 12.0 prints as 12 with no decimals.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9.0e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString toCamelKey(QStringView key) {
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        // The underscore is dropped only before an ASCII lower-case letter or a digit: school_id
        // becomes schoolId and line_2 becomes line2. A trailing underscore, or one before a
        // capital, is kept.
        if (c == u'_' && i + 1 < key.size()) {
            const QChar next = key[i + 1];
            const bool lowerAscii = next >= u'a' && next <= u'z';
            const bool digit = next >= u'0' && next <= u'9';
            if (lowerAscii || digit) {
                out.append(lowerAscii ? QChar(next.unicode() - 32) : next);
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QJsonObject convertRow(const QJsonObject& row) {
    QJsonObject record;
    // Two keys can end up with one name, such as school_id and schoolId; the one visited later
    // decides the value.
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString name = toCamelKey(it.key());
        if (it.value().isNull() || it.value().isUndefined()) {
            // A null never overrides; but a later null must not leave an
            // earlier member of the same name standing either.
            record.remove(name);
            continue;
        }
        record.insert(name, it.value());
    }
    return record;
}

QList<QJsonObject> convertRows(const QJsonArray& rows) {
    QList<QJsonObject> out;
    out.reserve(rows.size());
    // A row that is not an object becomes an empty object, so the output has one entry for each
    // input row.
    for (const QJsonValue& v : rows)
        out.append(convertRow(v.toObject()));
    return out;
}

double numberOr0(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0.0;
        bool ok = false;
        const double d = text.toDouble(&ok);
        // "inf" and "nan" parse as numbers but are no amount or count.
        return ok && std::isfinite(d) ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

int intOr0(const QJsonValue& value) {
    return clampToInt(numberOr0(value));
}

int clampToInt(double value) {
    if (!std::isfinite(value))
        return 0;
    // A double holds both int limits exactly, so the clamped value always fits the cast, which
    // then drops the fraction.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lo, hi));
}

QString textOrEmpty(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return plainNumber(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

std::optional<QString> optionalText(const QJsonValue& value) {
    // Empty text counts as absent, while the number 0 becomes "0" and is present.
    QString text = textOrEmpty(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool boolOrFalse(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    // The comparison is exact: "TRUE" or " 1" reads as false.
    if (value.isString())
        return value.toString() == u"true" || value.toString() == u"1";
    return false;
}

QStringList textList(const QJsonValue& value) {
    QStringList out;
    const QJsonArray array = value.toArray();
    // A value that is not an array gives an empty list; a null element stays as empty text, so the
    // others keep their positions.
    out.reserve(array.size());
    for (const QJsonValue& v : array)
        out.append(textOrEmpty(v));
    return out;
}

std::optional<bool> optionalBool(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return boolOrFalse(value);
}

std::optional<int> optionalInt(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Rounding comes before the cast, so 2.6 gives 3 where intOr0 gives 2. Text that is not a
    // number gives 0, not an absent value.
    return clampToInt(std::round(numberOr0(value)));
}

QJsonArray toJsonArray(const QStringList& texts) {
    QJsonArray out;
    for (const QString& t : texts)
        out.append(t);
    return out;
}

} // namespace kitabora
