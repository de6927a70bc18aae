/*
 * Keeps the bookkeeping of accepted writes in three tables: the answers given per user and write
 * id, an audit trail per school, and a version number per school. A caller looks up a write id
 * first, and after applying a write records its answer and audit entry and raises the version.
 * These functions open no transaction themselves, so it is the caller's transaction that makes the
 * records stand or fall with the write. Structured values are stored as compact JSON text and
 * parsed again on reading.
 */
#include "server/storage/writelog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString compact(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Text that is not an array comes back as an object, which is empty if the text could not be
// parsed; callers get no error for that.
QJsonValue parsed(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

} // namespace

// Each statement leaves an existing table or index alone, so this can run again on a database that
// has them. It stops at the first failure, with the earlier statements already executed.
bool ensureWriteLogTables(Database& database, QString* error) {
    // recordAudit never supplies seq, so the column must number itself: PostgreSQL does that
    // through BIGSERIAL, SQLite through an INTEGER primary key.
    const QString sequence =
        database.dialect().driverName() == u"QPSQL" ? u"BIGSERIAL"_s : u"INTEGER"_s;
    const QStringList statements{
        u"CREATE TABLE IF NOT EXISTS applied_writes (user_id TEXT NOT NULL, write_id TEXT NOT "
        u"NULL, kind TEXT NOT NULL, status INTEGER NOT NULL, answer TEXT NOT NULL, at_utc TEXT "
        u"NOT NULL, PRIMARY KEY (user_id, write_id))"_s,
        // The sequence column orders the trail; SQLite's INTEGER PRIMARY KEY is its row id.
        u"CREATE TABLE IF NOT EXISTS audit_log (seq %1 PRIMARY KEY, at_utc TEXT NOT NULL, "
        u"school_id TEXT NOT NULL, user_id TEXT NOT NULL, kind TEXT NOT NULL, write_id TEXT, "
        u"records TEXT NOT NULL, rows_before TEXT NOT NULL, rows_after TEXT NOT NULL)"_s.arg(
            sequence),
        u"CREATE INDEX IF NOT EXISTS audit_log_by_school ON audit_log (school_id, seq)"_s,
        u"CREATE TABLE IF NOT EXISTS school_versions (school_id TEXT PRIMARY KEY, version "
        u"INTEGER NOT NULL)"_s,
    };
    for (const QString& statement : statements)
        if (!database.exec(statement, error))
            return false;
    return true;
}

// Absent means either that this user has no such write or that the read failed. A caller must
// check error before taking absence as leave to apply the write.
std::optional<AppliedWrite> appliedWrite(const Database& database, const QString& userId,
                                         const QString& writeId, QString* error) {
    QSqlQuery query(database.connection());
    query.prepare(
        u"SELECT status, answer FROM applied_writes WHERE user_id = ? AND write_id = ?"_s);
    query.addBindValue(userId);
    query.addBindValue(writeId);
    if (!database.exec(query, error) || !query.next())
        return std::nullopt;
    return AppliedWrite{query.value(0).toInt(), parsed(query.value(1).toString()).toObject()};
}

// The primary key is user and write id together, so two users may use the same write id, while a
// second record for the same pair fails here instead of replacing the first answer.
bool recordAppliedWrite(Database& database, const QString& userId, const QString& writeId,
                        const QString& kind, const AppliedWrite& applied, QString* error) {
    QSqlQuery query(database.connection());
    query.prepare(u"INSERT INTO applied_writes (user_id, write_id, kind, status, answer, at_utc) "
                  u"VALUES (?, ?, ?, ?, ?, ?)"_s);
    query.addBindValue(userId);
    query.addBindValue(writeId);
    query.addBindValue(kind);
    query.addBindValue(applied.status);
    query.addBindValue(compact(applied.answer));
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return database.exec(query, error);
}

bool recordAudit(Database& database, const AuditEntry& entry, QString* error) {
    QSqlQuery query(database.connection());
    query.prepare(u"INSERT INTO audit_log (at_utc, school_id, user_id, kind, write_id, records, "
                  u"rows_before, rows_after) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    query.addBindValue(entry.schoolId);
    query.addBindValue(entry.userId);
    query.addBindValue(entry.kind);
    // A write without an id is stored as NULL, not as empty text. auditTrail reads it back as an
    // empty string, since toString of a null value is empty.
    query.addBindValue(entry.writeId.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                               : QVariant(entry.writeId));
    query.addBindValue(compact(QJsonArray::fromStringList(entry.records)));
    query.addBindValue(compact(entry.before));
    query.addBindValue(compact(entry.after));
    return database.exec(query, error);
}

std::optional<QJsonArray> auditTrail(const Database& database, const QString& schoolId, int limit,
                                     QString* error) {
    QSqlQuery query(database.connection());
    // Rows are visited once from first to last, so the driver need not keep earlier ones.
    query.setForwardOnly(true);
    // Sorting by seq, not by time, keeps entries with the same millisecond in a definite order,
    // and the index on (school_id, seq) serves both the filter and the sort.
    query.prepare(
        u"SELECT at_utc, user_id, kind, write_id, records, rows_before, rows_after FROM audit_log "
        u"WHERE school_id = ? ORDER BY seq DESC LIMIT ?"_s);
    query.addBindValue(schoolId);
    query.addBindValue(limit);
    if (!database.exec(query, error))
        return std::nullopt;
    // A school without entries gives an empty array; only a failed query gives an absent result.
    QJsonArray out;
    while (query.next()) {
        out.append(QJsonObject{{u"at"_s, query.value(0).toString()},
                               {u"userId"_s, query.value(1).toString()},
                               {u"kind"_s, query.value(2).toString()},
                               {u"writeId"_s, query.value(3).toString()},
                               {u"records"_s, parsed(query.value(4).toString())},
                               {u"before"_s, parsed(query.value(5).toString())},
                               {u"after"_s, parsed(query.value(6).toString())}});
    }
    return out;
}

std::optional<qint64> schoolVersion(const Database& database, const QString& schoolId,
                                    QString* error) {
    // Asked before every answer that is kept or every account that is
    // known: prepared once per connection, read through SQLite's own calls.
    if (sqlite3* handle = database.sqliteHandle()) {
        // Static storage lets fromRawData wrap the text without copying it; the size leaves out
        // the terminating zero byte.
        static constexpr char kSql[] = "SELECT version FROM school_versions WHERE school_id = ?";
        sqlite3_stmt* statement =
            database.sqliteStatement(QByteArray::fromRawData(kSql, sizeof kSql - 1), error);
        if (!statement)
            return std::nullopt;
        // Bound without a copy, so it must live until the bindings are cleared.
        const QByteArray id = schoolId.toUtf8();
        sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        // Starts at 0, so a step that ends without a row reports a school that has had no accepted
        // write.
        std::optional<qint64> version = 0;
        const int status = sqlite3_step(statement);
        if (status == SQLITE_ROW)
            version = sqlite3_column_int64(statement, 0);
        else if (status != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(handle));
            // Without this a failed read would look like version 0, and a copy kept under 0 would
            // pass as current.
            version.reset();
        }
        // Run on success and failure alike, after the message was taken: the statement is shared
        // on this connection, and one left unreset would keep its read open.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return version;
    }
    QSqlQuery& query =
        database.prepared(u"SELECT version FROM school_versions WHERE school_id = ?"_s);
    query.addBindValue(schoolId);
    if (!database.exec(query, error)) {
        // The shared query is released on the failure path too, ready for its next use.
        query.finish();
        return std::nullopt;
    }
    const qint64 version = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return version;
}

std::optional<qint64> raiseSchoolVersion(Database& database, const QString& schoolId,
                                         QString* error) {
    // One statement, so two first writes of a school cannot both insert.
    QSqlQuery query(database.connection());
    // A school without a row gets version 1; one at 4 goes to 5, and RETURNING hands back that
    // value without a second read. The column is qualified because PostgreSQL would find a bare
    // version ambiguous between the stored and the proposed row.
    query.prepare(u"INSERT INTO school_versions (school_id, version) VALUES (?, 1) "
                  u"ON CONFLICT (school_id) DO UPDATE SET version = school_versions.version + 1 "
                  u"RETURNING version"_s);
    query.addBindValue(schoolId);
    if (!database.exec(query, error))
        return std::nullopt;
    // An upsert that succeeds yields one row, so a missing row is reported as an error and not
    // taken as version 0.
    if (!query.next()) {
        if (error)
            *error = u"The school's version was not returned"_s;
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

} // namespace kitabora
