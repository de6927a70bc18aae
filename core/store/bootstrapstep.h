#pragma once

#include "core/store/recordrows.h"

#include <QByteArrayView>
#include <QHash>
#include <functional>
#include <memory>
#include <type_traits>

namespace kitabora {

struct Stores;
struct Student;
class BootstrapLoad;
class BootstrapWrite;

// One step of the bootstrap: the tables it owns, how it fills its stores
// from them and how it writes them for one school. The steps run in the
// fixed order of bootstrapSteps(); each lives in the area of its records.
struct BootstrapStep {
    QList<TableDescription> tables; // in wire order
    // Replaces the step's stores; false (with load.fail) stops the load there.
    bool (*load)(BootstrapLoad&) = nullptr;
    void (*write)(BootstrapWrite&) = nullptr;
};

// The steps in loading order.
QList<BootstrapStep> bootstrapSteps();
// Every table of the bootstrap, typed collections first, in loading order:
// the members of every payload and the service's tables.
QList<TableDescription> bootstrapTables();

// Names by id from the typed collections, built by the lookups step once
// the people step has loaded them.
struct BootstrapLookups {
    QHash<QString, QString> classNames;
    QHash<QString, QString> streamNames;
    QHash<QString, QString> subjectNames;
    QHash<QString, QString> staffNames;
    QHash<QString, qsizetype> studentIndex; // into the loaded students
};

namespace detail {
struct ParsedPayload;
}

// What a load step reads from: the payload, the stores it fills and the
// lookups. Every reader fails the step on a missing table or on a row that
// is not an object, with the message applyBootstrap returns.
class BootstrapLoad {
public:
    // The payload as JSON text, read table by table; text that is not a
    // JSON object fails every step with the reason. Each table is read
    // once: when the load holds the text alone, a table's text goes back to
    // the system as its rows are parsed, and a second read fails the load.
    BootstrapLoad(Stores& stores, QByteArray payloadText);
    BootstrapLoad(Stores& stores, const QJsonObject& payload);
    ~BootstrapLoad();
    BootstrapLoad(const BootstrapLoad&) = delete;
    BootstrapLoad& operator=(const BootstrapLoad&) = delete;

    Stores& stores() { return m_stores; }
    BootstrapLookups& lookups() { return m_lookups; }
    // The loaded student with that id, or nullptr.
    const Student* student(const QString& id) const;

    bool fail(const QString& message);
    const QString& error() const { return m_error; }

    // visit(row) for every row of R's raw table, the reader standing on it.
    template <Described R, typename Visit> bool each(Visit visit) {
        const RecordDescription<R>& d = descriptionOf<R>();
        return eachRow(d.memberName(), d.section, [&](WireTableReader& row) { visit(row); });
    }

    // R's collection or table, out emptied first: typed records by their
    // client keys, raw rows through readRow and then complete(record, row).
    template <Described R> bool read(QList<R>& out) {
        return read(out, [](R&, WireTableReader&) {});
    }
    template <Described R, typename Complete> bool read(QList<R>& out, Complete complete) {
        const RecordDescription<R>& d = descriptionOf<R>();
        out.clear();
        out.reserve(rowCount(d.memberName(), d.section));
        if (d.section != Section::Raw)
            return eachRow(d.memberName(), d.section,
                           [&](WireTableReader& row) { out.append(readRecord<R>(row)); });
        return eachRow(d.memberName(), d.section, [&](WireTableReader& row) {
            R record = readRow<R>(row);
            complete(record, row);
            out.append(std::move(record));
        });
    }

    // read(), then the store takes the list; a failed read leaves it as it was.
    template <Described R> bool replace(QList<R>& store) {
        return replace(store, [](R&, WireTableReader&) {});
    }
    template <Described R, typename Complete> bool replace(QList<R>& store, Complete complete) {
        QList<R> list;
        if (!read(list, complete))
            return false;
        store = std::move(list);
        return true;
    }

    // A per-school collection: school id -> record, every entry an object.
    template <Described R> bool readBySchool(QHash<QString, R>& out) {
        QHash<QString, R> map;
        if (!eachEntry(descriptionOf<R>().memberName(),
                       [&](const QString& key, WireTableReader& row) {
                           map.insert(key, readRecord<R>(row));
                       }))
            return false;
        out = std::move(map);
        return true;
    }

    // The values make(row) of R's rows grouped by the text of one column,
    // payload order kept within each group.
    template <Described R, typename Make,
              typename Value = std::invoke_result_t<Make, WireTableReader&>>
    bool group(QLatin1StringView keyColumn, Make make, QHash<QString, QList<Value>>& out) {
        out.clear();
        return each<R>([&](WireTableReader& row) { out[row.text(keyColumn)].append(make(row)); });
    }

private:
    using RowVisit = std::function<void(WireTableReader&)>;
    using EntryVisit = std::function<void(const QString&, WireTableReader&)>;
    // Fails (as missing or as a bad row) before visiting anything.
    bool eachRow(QLatin1StringView name, Section section, const RowVisit& visit);
    bool eachEntry(QLatin1StringView name, const EntryVisit& visit);
    qsizetype rowCount(QLatin1StringView name, Section section) const;

    Stores& m_stores;
    std::unique_ptr<detail::ParsedPayload> m_payload;
    BootstrapLookups m_lookups;
    QString m_error;
};

// What a write step writes to: one school's payload, every member present
// (empty until a step fills it).
class BootstrapWrite {
public:
    BootstrapWrite(const Stores& stores, const QString& schoolId);

    const Stores& stores() const { return m_stores; }
    const QString& schoolId() const { return m_schoolId; }
    // Ids back from names within the school; the first record of a name wins.
    const QHash<QString, QString>& classIds() const { return m_classIds; }
    const QHash<QString, QString>& streamIds() const { return m_streamIds; }
    const QHash<QString, QString>& subjectIds() const { return m_subjectIds; }

    // The records as R's typed collection, in client form.
    template <Described R> void typed(const QList<R>& records) {
        QJsonArray out;
        for (const R& r : records)
            out.append(toJson(r));
        m_typed.insert(descriptionOf<R>().memberName(), out);
    }
    // The school's entry of a per-school collection.
    template <Described R> void typedBySchool(const R& record) {
        m_typed.insert(descriptionOf<R>().memberName(), QJsonObject{{m_schoolId, toJson(record)}});
    }

    template <Described R> QJsonObject row(const R& record) const {
        return wireRow(record, m_schoolId);
    }
    // The school's records as R's raw table; complete(record, row) fills the
    // columns without a field.
    template <Described R> void rows(const QList<R>& records) {
        rows(records, [](const R&, QJsonObject&) {});
    }
    template <Described R, typename Complete>
    void rows(const QList<R>& records, Complete complete) {
        QJsonArray out;
        for (const R& r : records) {
            if (r.schoolId != m_schoolId)
                continue;
            QJsonObject wire = row(r);
            complete(r, wire);
            out.append(wire);
        }
        put<R>(out);
    }
    // The school's records as R's table and the children of each (the list
    // member `children`) as C's table, every child row carrying its parent's
    // id in keyColumn; complete(record, row) fills the parent's other columns.
    template <Described R, Described C, typename Complete>
    void rowsWithChildren(const QList<R>& records, QList<C> R::*children,
                          QLatin1StringView keyColumn, Complete complete) {
        QJsonArray parents, childRows;
        for (const R& r : records) {
            if (r.schoolId != m_schoolId)
                continue;
            QJsonObject parent = row(r);
            complete(r, parent);
            parents.append(parent);
            for (const C& c : r.*children) {
                QJsonObject child = row(c);
                child.insert(keyColumn, r.id);
                childRows.append(child);
            }
        }
        put<R>(parents);
        put<C>(childRows);
    }
    template <Described R, Described C>
    void rowsWithChildren(const QList<R>& records, QList<C> R::*children,
                          QLatin1StringView keyColumn) {
        rowsWithChildren(records, children, keyColumn, [](const R&, QJsonObject&) {});
    }

    template <Described R> void put(const QJsonArray& rows) {
        m_raw.insert(descriptionOf<R>().memberName(), rows);
    }

    QJsonObject payload() const;

private:
    const Stores& m_stores;
    const QString m_schoolId;
    const QHash<QString, QString> m_classIds;
    const QHash<QString, QString> m_streamIds;
    const QHash<QString, QString> m_subjectIds;
    QJsonObject m_typed;
    QJsonObject m_raw;
};

// Step 5: the lookups of the typed collections; no table of its own.
BootstrapStep lookupsStep();

// The step of a table whose rows are whole records of one store list:
// tableStep<&Stores::library, &LibraryStore::books>().
template <auto Area, auto List> BootstrapStep tableStep() {
    using Records = typename detail::MemberOf<decltype(List)>::Value;
    return {tablesOf<typename Records::value_type>(),
            [](BootstrapLoad& in) { return in.replace(in.stores().*Area.*List); },
            [](BootstrapWrite& out) { out.rows(out.stores().*Area.*List); }};
}

} // namespace kitabora
