#include "core/store/wiretablereader.h"

#include "core/util/wire.h"

#include <cmath>

namespace kitabora {

void WireTableReader::setRow(QJsonObject row) {
    m_keys = QCborMap::fromJsonObject(row);
    m_row = std::move(row);
    m_size = m_row.size();
}

WireTableReader::Place& WireTableReader::placeOf(QLatin1StringView column) {
    // A row's columns are read in the same order every time, so the place
    // after the last one used is nearly always the one asked for. Callers
    // pass the same literal for a column: its address settles the match.
    const qsizetype count = m_places.size();
    for (qsizetype step = 0, i = m_next; step < count; ++step, i = i + 1 < count ? i + 1 : 0) {
        const Place& p = m_places.at(i);
        if (p.column.data() == column.data() && p.column.size() == column.size()) {
            m_next = i + 1 < count ? i + 1 : 0;
            return m_places[i];
        }
    }
    for (Place& p : m_places)
        if (p.column == column)
            return p;
    m_places.append(Place{column, QCborValue(column), -1});
    m_next = 0;
    return m_places.last();
}

qsizetype WireTableReader::indexOf(QLatin1StringView column) {
    Place& place = placeOf(column);
    if (place.index >= 0 && place.index < m_size &&
        (m_keys.constBegin() + place.index).key() == place.key)
        return place.index;
    const auto it = m_row.constFind(column);
    if (it == m_row.constEnd())
        return -1;
    place.index = it - m_row.constBegin();
    return place.index;
}

// Strings and numbers, nearly every cell, are read in place; anything else
// goes through the general readers so the two can never disagree.

QString WireTableReader::text(QLatin1StringView column) {
    const qsizetype index = indexOf(column);
    if (index < 0)
        return QString();
    const QJsonValueConstRef v = (m_row.constBegin() + index).value();
    if (v.type() == QJsonValue::String)
        return v.toString();
    return textOrEmpty(v);
}

double WireTableReader::number(QLatin1StringView column) {
    const qsizetype index = indexOf(column);
    if (index < 0)
        return 0.0;
    const QJsonValueConstRef v = (m_row.constBegin() + index).value();
    if (v.type() == QJsonValue::Double && std::isfinite(v.toDouble()))
        return v.toDouble();
    return numberOr0(v);
}

std::optional<QString> WireTableReader::optionalText(QLatin1StringView column) {
    QString value = text(column);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool WireTableReader::flag(QLatin1StringView column) {
    const qsizetype index = indexOf(column);
    if (index < 0)
        return false;
    return boolOrFalse((m_row.constBegin() + index).value());
}

} // namespace kitabora
