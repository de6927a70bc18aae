#pragma once

#include "core/util/money.h"
#include "core/util/wire.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>

namespace kitabora {

// Each record is described once, next to it in its area: its wire table and
// columns, the keys of its client form, the type of every value, where it
// travels in the bootstrap and what a parent may see of it. The bootstrap
// loader and writer, the client form (toJson, fromJson) and the service's
// tables all work from these descriptions.

// The kind of value a column holds, on the wire and in the service's tables.
enum class ValueType {
    Text,         // absent or null reads as ""
    OptionalText, // may be absent: null on the wire, left out of the client form
    Integer,      // counts, positions, years
    Number,
    Money, // whole Kenya shillings; its wire column ends in _kes
    Cents, // money held in cents (SMS charges, credit); on the wire shillings with decimals, *_kes
    Bool,
    Json, // a list or a nested record, kept whole
};

// Where a record travels in the bootstrap answer {typed, raw}.
enum class Section {
    Typed,         // typed.<member>: an array of records in client form
    TypedBySchool, // typed.<member>: an object school id -> record; the first column is that key
    Raw,           // raw.<table>: an array of rows with snake_case columns
    Nested,        // no table of its own: a value inside another record's JSON column
};

// What a parent's bootstrap carries of a table: parents see the school's
// structure and notices and their own account, never another family's or
// the staff's records.
enum class ParentView {
    Hidden,
    Shared,
    OwnUser, // only the rows whose ownUserColumn holds the parent's user id
};

template <typename R> struct Tag {};

// A field kept as JSON in both forms: a list of texts, a nested record or a
// list of them, optional or not. Made by json<&R::field>().
template <typename R> struct JsonField {
    QJsonValue (*write)(const R&); // undefined when an optional field is absent
    void (*read)(R&, const QJsonValue&);
};

template <typename R>
using Field = std::variant<std::monostate, QString R::*, std::optional<QString> R::*, int R::*,
                           std::optional<int> R::*, qint64 R::*, double R::*, bool R::*,
                           std::optional<bool> R::*, JsonField<R>>;

namespace detail {

// Reached only from a wrong description: a constant evaluation that calls a
// function that is not constexpr does not compile, so a description whose
// type does not fit its field, or a money column not named *_kes, is a
// build error naming the rule it breaks.
inline void columnTypeDoesNotFitItsField() {}
inline void moneyColumnsAndOnlyThoseEndInKes() {}

template <typename R> constexpr bool fits(ValueType type, const Field<R>& field) {
    using std::holds_alternative;
    if (holds_alternative<std::monostate>(field))
        return true;
    if (holds_alternative<QString R::*>(field))
        return type == ValueType::Text;
    if (holds_alternative<std::optional<QString> R::*>(field))
        return type == ValueType::OptionalText;
    if (holds_alternative<int R::*>(field) || holds_alternative<std::optional<int> R::*>(field))
        return type == ValueType::Integer;
    if (holds_alternative<double R::*>(field))
        return type == ValueType::Number || type == ValueType::Money;
    if (holds_alternative<qint64 R::*>(field))
        return type == ValueType::Money || type == ValueType::Cents;
    if (holds_alternative<bool R::*>(field) || holds_alternative<std::optional<bool> R::*>(field))
        return type == ValueType::Bool;
    return type == ValueType::Json;
}

constexpr bool endsInKes(const char* name, std::size_t length) {
    return length >= 4 && name[length - 4] == '_' && name[length - 3] == 'k' &&
           name[length - 2] == 'e' && name[length - 1] == 's';
}

} // namespace detail

// One value of a record. A column with a wire name but no field is filled
// by its area's load step (lookups such as class_id -> className, keys of
// child tables); one with a field but no wire name is carried by the client
// form only (names filled from lookups, lists assembled from child tables).
template <typename R> struct Column {
    QLatin1StringView name; // wire and service column, snake_case; empty: client form only
    QLatin1StringView key;  // key of the client form, camelCase; empty: not in the client form
    ValueType type;
    Field<R> field; // std::monostate when the area's step fills or reads it

    template <std::size_t N, std::size_t K>
    constexpr Column(const char (&columnName)[N], const char (&jsonKey)[K], ValueType valueType,
                     Field<R> boundField = {})
        : name(columnName, qsizetype(N - 1))
        , key(jsonKey, qsizetype(K - 1))
        , type(valueType)
        , field(boundField) {
        if (!detail::fits(valueType, boundField))
            detail::columnTypeDoesNotFitItsField();
        if (N > 1 && (valueType == ValueType::Money || valueType == ValueType::Cents) !=
                         detail::endsInKes(columnName, N - 1))
            detail::moneyColumnsAndOnlyThoseEndInKes();
    }

    constexpr bool bound() const { return !std::holds_alternative<std::monostate>(field); }
};

template <typename R> struct RecordDescription {
    QLatin1StringView table = {};  // wire table (raw) or service table (typed); empty when nested
    QLatin1StringView member = {}; // bootstrap member when it is not the table's name
    Section section = Section::Raw;
    ParentView parent = ParentView::Hidden;
    QLatin1StringView ownUserColumn = {}; // for ParentView::OwnUser
    // Every value of the record; those with a wire name are in wire order.
    std::span<const Column<R>> columns = {};
    // Restores an invariant after reading (a blank topic is no topic).
    void (*settle)(R&) = nullptr;

    constexpr QLatin1StringView memberName() const { return member.isEmpty() ? table : member; }
};

// A record with a description: describe(Tag<R>) is declared next to it.
template <typename R>
concept Described = requires {
    { describe(Tag<R>{}) } -> std::same_as<const RecordDescription<R>&>;
};

template <Described R> const RecordDescription<R>& descriptionOf() {
    return describe(Tag<R>{});
}

// The same description without the record type: what the service builds its
// tables from and what the bootstrap writer lists.
struct ColumnDescription {
    QLatin1StringView name;
    QLatin1StringView key;
    ValueType type;
};

struct TableDescription {
    QLatin1StringView table;
    QLatin1StringView member;
    Section section = Section::Raw;
    ParentView parent = ParentView::Hidden;
    QLatin1StringView ownUserColumn;
    QList<ColumnDescription> columns; // the wire columns only, in wire order

    // The member a column has in the bootstrap: raw rows carry their
    // columns by name, typed records by client key (the school key of a
    // per-school collection has none and keeps its name).
    QLatin1StringView wireKey(const ColumnDescription& c) const {
        return section == Section::Raw || c.key.isEmpty() ? c.name : c.key;
    }
    QStringList columnNames() const {
        QStringList names;
        for (const ColumnDescription& c : columns)
            names.append(c.name);
        return names;
    }
};

template <Described R> TableDescription tableDescription() {
    const RecordDescription<R>& d = descriptionOf<R>();
    TableDescription t{d.table, d.memberName(), d.section, d.parent, d.ownUserColumn, {}};
    for (const Column<R>& c : d.columns)
        if (!c.name.isEmpty())
            t.columns.append({c.name, c.key, c.type});
    return t;
}

template <Described... Rs> QList<TableDescription> tablesOf() {
    return {tableDescription<Rs>()...};
}

template <Described R> QJsonObject toJson(const R& record);
template <Described R> R fromJson(const QJsonObject& object);

namespace detail {

template <typename T> struct MemberOf;
template <typename R, typename M> struct MemberOf<M R::*> {
    using Record = R;
    using Value = M;
};

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

template <typename V> QJsonValue jsonValue(const V& value) {
    if constexpr (IsOptional<V>::value) {
        return value ? jsonValue(*value) : QJsonValue(QJsonValue::Undefined);
    } else if constexpr (std::is_same_v<V, QString> || std::is_arithmetic_v<V>) {
        return QJsonValue(value);
    } else if constexpr (std::is_same_v<V, QStringList>) {
        return toJsonArray(value);
    } else if constexpr (Described<V>) {
        return toJson(value);
    } else {
        QJsonArray out;
        for (const auto& item : value)
            out.append(toJson(item));
        return out;
    }
}

template <typename V> void readJsonValue(V& field, const QJsonValue& value) {
    if constexpr (IsOptional<V>::value) {
        // Present exactly when the member holds a list; null or a stray value is absence.
        if (value.isArray()) {
            typename V::value_type inner{};
            readJsonValue(inner, value);
            field = std::move(inner);
        } else {
            field = std::nullopt;
        }
    } else if constexpr (std::is_same_v<V, QStringList>) {
        field = textList(value);
    } else if constexpr (Described<V>) {
        field = fromJson<V>(value.toObject());
    } else {
        const QJsonArray array = value.toArray();
        field.clear();
        field.reserve(array.size());
        for (const QJsonValue& item : array)
            field.append(fromJson<typename V::value_type>(item.toObject()));
    }
}

// Money held as an integer: whole shillings, or cents that travel as shillings.
inline QJsonValue moneyValue(ValueType type, qint64 amount) {
    return type == ValueType::Cents ? QJsonValue(wireKesFromCents(amount))
                                    : QJsonValue(double(amount));
}
inline qint64 moneyOf(ValueType type, double wireValue) {
    return type == ValueType::Cents ? centsFromWireKes(wireValue) : wholeShillings(wireValue);
}

template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace detail

// The JSON column of a field: json<&Student::guardians>().
template <auto Member>
constexpr JsonField<typename detail::MemberOf<decltype(Member)>::Record> json() {
    using R = typename detail::MemberOf<decltype(Member)>::Record;
    return {[](const R& r) { return detail::jsonValue(r.*Member); },
            [](R& r, const QJsonValue& v) { detail::readJsonValue(r.*Member, v); }};
}

// The client form: every field with a key; absent optionals are left out.
template <Described R> QJsonObject toJson(const R& record) {
    QJsonObject out;
    for (const Column<R>& c : descriptionOf<R>().columns) {
        if (c.key.isEmpty())
            continue;
        const QJsonValue value = std::visit(
            detail::Overloaded{[](std::monostate) { return QJsonValue(QJsonValue::Undefined); },
                               [&](JsonField<R> f) { return f.write(record); },
                               [&](qint64 R::*f) { return detail::moneyValue(c.type, record.*f); },
                               [&](auto R::*f) { return detail::jsonValue(record.*f); }},
            c.field);
        if (!value.isUndefined())
            out.insert(c.key, value);
    }
    return out;
}

// Reads the client form. A key that is missing keeps the record's default;
// a present one is read as textOrEmpty, optionalText, numberOr0 and so on.
template <Described R> R fromJson(const QJsonObject& object) {
    const RecordDescription<R>& d = descriptionOf<R>();
    R record{};
    for (const Column<R>& c : d.columns) {
        if (c.key.isEmpty() || !c.bound())
            continue;
        const auto it = object.constFind(c.key);
        if (it == object.constEnd())
            continue;
        const QJsonValue v = it.value();
        std::visit(detail::Overloaded{
                       [](std::monostate) {}, [&](QString R::*f) { record.*f = textOrEmpty(v); },
                       [&](std::optional<QString> R::*f) { record.*f = optionalText(v); },
                       [&](int R::*f) { record.*f = intOr0(v); },
                       [&](std::optional<int> R::*f) { record.*f = optionalInt(v); },
                       [&](qint64 R::*f) { record.*f = detail::moneyOf(c.type, numberOr0(v)); },
                       [&](double R::*f) { record.*f = numberOr0(v); },
                       [&](bool R::*f) { record.*f = boolOrFalse(v); },
                       [&](std::optional<bool> R::*f) { record.*f = optionalBool(v); },
                       [&](JsonField<R> f) { f.read(record, v); }},
                   c.field);
    }
    if (d.settle)
        d.settle(record);
    return record;
}

} // namespace kitabora
