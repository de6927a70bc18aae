#pragma once

#include "core/store/recorddescription.h"
#include "core/store/wiretablereader.h"

namespace kitabora {

// A record from the row the reader stands on: every wire column bound to a
// field, texts through textOrEmpty, numbers through numberOr0, optional
// texts absent when null or empty. Columns without a field are left to the
// caller.
template <Described R> R readRow(WireTableReader& row) {
    const RecordDescription<R>& d = descriptionOf<R>();
    R record{};
    for (const Column<R>& c : d.columns) {
        if (c.name.isEmpty() || !c.bound())
            continue;
        std::visit(
            detail::Overloaded{
                [](std::monostate) {}, [&](QString R::*f) { record.*f = row.text(c.name); },
                [&](std::optional<QString> R::*f) { record.*f = row.optionalText(c.name); },
                [&](int R::*f) { record.*f = clampToInt(row.number(c.name)); },
                [&](std::optional<int> R::*f) { record.*f = optionalInt(row.value(c.name)); },
                [&](qint64 R::*f) { record.*f = detail::moneyOf(c.type, row.number(c.name)); },
                [&](double R::*f) { record.*f = row.number(c.name); },
                [&](bool R::*f) { record.*f = row.flag(c.name); },
                [&](std::optional<bool> R::*f) { record.*f = optionalBool(row.value(c.name)); },
                [&](JsonField<R> f) { f.read(record, row.value(c.name)); }},
            c.field);
    }
    if (d.settle)
        d.settle(record);
    return record;
}

// A record from its client form, as fromJson reads it: a key the record
// does not carry keeps the field's default.
template <Described R> R readRecord(WireTableReader& in) {
    const RecordDescription<R>& d = descriptionOf<R>();
    R record{};
    for (const Column<R>& c : d.columns) {
        if (c.key.isEmpty() || !c.bound() || !in.has(c.key))
            continue;
        std::visit(
            detail::Overloaded{
                [](std::monostate) {}, [&](QString R::*f) { record.*f = in.text(c.key); },
                [&](std::optional<QString> R::*f) { record.*f = in.optionalText(c.key); },
                [&](int R::*f) { record.*f = clampToInt(in.number(c.key)); },
                [&](std::optional<int> R::*f) { record.*f = optionalInt(in.value(c.key)); },
                [&](qint64 R::*f) { record.*f = detail::moneyOf(c.type, in.number(c.key)); },
                [&](double R::*f) { record.*f = in.number(c.key); },
                [&](bool R::*f) { record.*f = in.flag(c.key); },
                [&](std::optional<bool> R::*f) { record.*f = optionalBool(in.value(c.key)); },
                [&](JsonField<R> f) { f.read(record, in.value(c.key)); }},
            c.field);
    }
    if (d.settle)
        d.settle(record);
    return record;
}

template <Described R> R readRow(const QJsonObject& row) {
    WireTableReader reader;
    reader.setRow(row);
    return readRow<R>(reader);
}

// The record as a row of its wire table, every wire column present: an
// absent optional goes out as null, and so does a column without a field,
// for the caller to fill, except school_id, which carries the school the
// row is written for (child tables have no school of their own).
template <Described R> QJsonObject wireRow(const R& record, const QString& schoolId) {
    QJsonObject row;
    for (const Column<R>& c : descriptionOf<R>().columns) {
        if (c.name.isEmpty())
            continue;
        QJsonValue value = std::visit(
            detail::Overloaded{[&](std::monostate) {
                                   return c.name == QLatin1StringView("school_id")
                                              ? QJsonValue(schoolId)
                                              : QJsonValue(QJsonValue::Null);
                               },
                               [&](JsonField<R> f) { return f.write(record); },
                               [&](qint64 R::*f) { return detail::moneyValue(c.type, record.*f); },
                               [&](auto R::*f) { return detail::jsonValue(record.*f); }},
            c.field);
        row.insert(c.name, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    }
    return row;
}

} // namespace kitabora
