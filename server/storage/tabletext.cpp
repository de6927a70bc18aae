/*
 * Turns the rows of a table into JSON text without building Qt JSON objects on the usual path.
 * writeMember and firstRecordText bind the owner school and filter to a cached SQLite statement,
 * step through it and hand each row to writeRow, which sends its cells through writeCell. A cell
 * whose storage class does not fit its column falls back to jsonFromSql, and a database without an
 * SQLite handle goes through readMember. ReadSnapshot can be held around several such reads so
 * that they see one state of the data.
 */
#include "server/storage/tabletext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QVariant>
#include <simdjson.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QByteArray selectSql(const TableSpec& table, const std::optional<RowFilter>& filter) {
    return selectStatement(table, filter).toUtf8();
}

// The value QSQLITE would have read from the cell: only for the rare cells
// whose storage class does not match their column.
QVariant qtValue(sqlite3_stmt* statement, int i) {
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                          sqlite3_column_bytes(statement, i));
    case SQLITE_NULL:
        // A null that still carries the QString type, so isNull() holds for it.
        return QVariant(QMetaType::fromType<QString>());
    default:
        break;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                             sqlite3_column_bytes(statement, i));
}

// A value as QJsonDocument writes it.
void writeJsonValue(JsonText& out, const QJsonValue& value) {
    // QJsonDocument takes only an array or object at its top level, so the value is wrapped in an
    // array and the outer brackets are cut off again: 5 becomes [5], then 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.raw(QByteArrayView(wrapped).sliced(1, wrapped.size() - 2));
}

QByteArrayView textOf(sqlite3_stmt* statement, int i) {
    // Braces evaluate left to right, so the text is fetched before its length, the order SQLite
    // asks for. The view points into SQLite's own memory and must be used before the statement is
    // stepped or reset.
    return {reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
            sqlite3_column_bytes(statement, i)};
}

// A JSON column holds the compact text the service wrote; one that parses
// as a list or an object goes out as it is, anything else as Qt reads it.
void writeJsonColumn(JsonText& out, sqlite3_stmt* statement, int i, simdjson::dom::parser& parser) {
    if (sqlite3_column_type(statement, i) == SQLITE_TEXT) {
        const QByteArrayView text = textOf(statement, i);
        // Empty text gives -1, which keeps front() from being called on it.
        const qsizetype first = text.isEmpty() ? -1 : 0;
        if (first == 0 && (text.front() == '[' || text.front() == '{')) {
            simdjson::dom::element parsed;
            // The parse only checks the text; its result is dropped and the stored bytes go out
            // unchanged. Text such as [1,2 passes the bracket test but fails here and takes the
            // slower path below.
            if (parser.parse(text.data(), size_t(text.size())).get(parsed) == simdjson::SUCCESS) {
                out.raw(text);
                return;
            }
        }
    }
    writeJsonValue(out, jsonFromSql(ColumnType::Json, qtValue(statement, i)));
}

// One cell that is not NULL.
void writeCell(JsonText& out, sqlite3_stmt* statement, int i, ColumnType type,
               simdjson::dom::parser& parser) {
    // SQLite stores a type with each cell, not just with the column, so the declared type alone
    // does not tell how to read it. A case that finds another storage class breaks out to the
    // fallback at the end.
    const int storage = sqlite3_column_type(statement, i);
    switch (type) {
    case ColumnType::Text:
        if (storage == SQLITE_TEXT) {
            out.string(textOf(statement, i));
            return;
        }
        break;
    case ColumnType::Integer:
        if (storage == SQLITE_INTEGER) {
            out.integer(sqlite3_column_int64(statement, i));
            return;
        }
        break;
    case ColumnType::Number:
        // A whole number may be stored as an integer even in a number column, so both classes are
        // accepted and 3 is written from the double 3.0.
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            out.number(storage == SQLITE_FLOAT ? sqlite3_column_double(statement, i)
                                               : double(sqlite3_column_int64(statement, i)));
            return;
        }
        break;
    case ColumnType::Bool:
        if (storage == SQLITE_INTEGER) {
            out.boolean(sqlite3_column_int64(statement, i) != 0);
            return;
        }
        break;
    case ColumnType::Json:
        writeJsonColumn(out, statement, i, parser);
        return;
    }
    writeJsonValue(out, jsonFromSql(type, qtValue(statement, i)));
}

// One row as an object: typed records leave out NULL fields, raw rows
// carry every column.
void writeRow(JsonText& out, const TableSpec& table, sqlite3_stmt* statement,
              simdjson::dom::parser& parser) {
    const bool typed = table.form != TableForm::Raw;
    out.raw('{');
    bool first = true;
    // keyOrder sets the order of the keys in the output, while c remains the column's position in
    // the SELECT. With keyOrder 2, 0, 1 the third cell is written first.
    for (const qsizetype c : table.keyOrder) {
        const int i = int(c);
        const bool isNull = sqlite3_column_type(statement, i) == SQLITE_NULL;
        if (typed && isNull)
            continue;
        if (!first)
            out.raw(',');
        // Cleared only once a field is really written, so skipped NULLs leave no stray comma:
        // NULL, a, NULL, b gives two fields and one comma.
        first = false;
        // Written raw with the value right behind it, so the prepared text must already contain
        // the quotes and the colon.
        out.raw(table.keyTexts[c]);
        if (isNull)
            out.null();
        else
            writeCell(out, statement, i, table.columns[c].type, parser);
    }
    out.raw('}');
}

// The school key of a per-school collection's row.
QString schoolKey(sqlite3_stmt* statement) {
    // Relies on the school id being the first column of a per-school table.
    if (sqlite3_column_type(statement, 0) == SQLITE_TEXT)
        return QString::fromUtf8(textOf(statement, 0));
    return jsonFromSql(ColumnType::Text, qtValue(statement, 0)).toString();
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// A cached statement bound to one read; reset when the read ends, so that
// no statement keeps a read open between requests.
class BoundStatement {
public:
    // The statement may be null when it could not be prepared; failed() stays false then, so
    // callers test get() before binding or stepping.
    BoundStatement(const Database& database, const QByteArray& sql, QString* error)
        : m_database(database)
        , m_statement(database.sqliteStatement(sql, error))
        , m_error(error) {}
    ~BoundStatement() {
        if (m_statement) {
            // The statement is shared through the connection's cache, so it is handed back rewound
            // and without pointers to this read's texts.
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    // A copy would reset the same statement a second time, possibly in the middle of another read.
    BoundStatement(const BoundStatement&) = delete;
    BoundStatement& operator=(const BoundStatement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    // The texts must outlive the read.
    void bind(int index, const QByteArray& text) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. Indexes count
        // from 1: the owner school is 1, the filter value 2.
        sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_STATIC);
    }
    // True on a row; false at the end or on a failure (error set).
    bool next() {
        const int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status != SQLITE_DONE) {
            m_failed = true;
            setError(m_error, QString::fromUtf8(sqlite3_errmsg(m_database.sqliteHandle())));
        }
        return false;
    }
    bool failed() const { return m_failed; }

private:
    const Database& m_database;
    sqlite3_stmt* m_statement;
    QString* m_error;
    bool m_failed = false;
};

bool writeMemberSqlite(JsonText& out, const Database& database, const TableSpec& table,
                       const QString& ownerSchoolId, const std::optional<RowFilter>& filter,
                       QString* error) {
    BoundStatement statement(database, selectSql(table, filter), error);
    if (!statement.get())
        return false;
    const QByteArray owner = ownerSchoolId.toUtf8();
    const QByteArray filterValue = filter ? filter->value.toUtf8() : QByteArray();
    statement.bind(1, owner);
    if (filter)
        statement.bind(2, filterValue);
    // One parser serves all rows, so its buffers are reused.
    simdjson::dom::parser parser;

    if (table.form != TableForm::TypedBySchool) {
        out.raw('[');
        bool first = true;
        while (statement.next()) {
            if (!first)
                out.raw(',');
            first = false;
            writeRow(out, table, statement.get(), parser);
        }
        out.raw(']');
        // Rows have already gone into out by now, so after false the caller must discard what it
        // holds.
        return !statement.failed();
    }
    // By school: keys in order, a later row of the same school replacing an
    // earlier one, as an object insert does.
    QMap<QString, QByteArray> bySchool;
    while (statement.next()) {
        JsonText row(256);
        writeRow(row, table, statement.get(), parser);
        // Rows for s2, s1, s2 end as s1, s2, with the last row's text under s2.
        bySchool.insert(schoolKey(statement.get()), row.take());
    }
    // Nothing has been written to out yet, so a failure here leaves it untouched.
    if (statement.failed())
        return false;
    out.raw('{');
    for (auto it = bySchool.cbegin(); it != bySchool.cend(); ++it) {
        if (it != bySchool.cbegin())
            out.raw(',');
        out.string(it.key().toUtf8());
        out.raw(':');
        out.raw(it.value());
    }
    out.raw('}');
    return true;
}

} // namespace

bool writeMember(JsonText& out, const Database& database, const TableSpec& table,
                 const QString& ownerSchoolId, const std::optional<RowFilter>& filter,
                 QString* error) {
    if (database.sqliteHandle())
        return writeMemberSqlite(out, database, table, ownerSchoolId, filter, error);
    const std::optional<QJsonValue> member =
        readMember(database, table, ownerSchoolId, filter, error);
    if (!member)
        return false;
    writeJsonValue(out, *member);
    return true;
}

std::optional<QByteArray> firstRecordText(const Database& database, const TableSpec& table,
                                          const QString& ownerSchoolId, const RowFilter& filter,
                                          QString* error) {
    if (!database.sqliteHandle() || table.form == TableForm::TypedBySchool) {
        // The Qt path, and the per-school collections, whose last row wins.
        const std::optional<QJsonValue> member =
            readMember(database, table, ownerSchoolId, filter, error);
        if (!member)
            return std::nullopt;
        QJsonValue first;
        if (member->isObject() && !member->toObject().isEmpty())
            first = member->toObject().begin().value();
        else if (member->isArray() && !member->toArray().isEmpty())
            first = member->toArray().first();
        // With no record the value is still null, and the empty text tells that apart from a
        // failure, which gives nullopt.
        if (!first.isObject())
            return QByteArray();
        return QJsonDocument(first.toObject()).toJson(QJsonDocument::Compact);
    }
    BoundStatement statement(database, selectSql(table, filter), error);
    if (!statement.get())
        return std::nullopt;
    const QByteArray owner = ownerSchoolId.toUtf8();
    const QByteArray filterValue = filter.value.toUtf8();
    statement.bind(1, owner);
    statement.bind(2, filterValue);
    // No row means either the end or an error, and failed() separates the two. Only one step is
    // taken; the destructor ends the read without visiting the other rows.
    if (!statement.next())
        return statement.failed() ? std::nullopt : std::optional<QByteArray>(QByteArray());
    simdjson::dom::parser parser;
    JsonText row(512);
    writeRow(row, table, statement.get(), parser);
    return row.take();
}

ReadSnapshot::ReadSnapshot(const Database& database)
    : m_database(database) {
    // Autocommit is off while a transaction is open, and SQLite refuses a BEGIN inside one. In
    // that case m_open stays false and the reads run within the transaction already there.
    if (sqlite3* handle = database.sqliteHandle())
        m_open = sqlite3_get_autocommit(handle) &&
                 sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

ReadSnapshot::~ReadSnapshot() {
    // Ends only a transaction this object began, so an outer one is never committed early.
    if (m_open)
        sqlite3_exec(m_database.sqliteHandle(), "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace kitabora
