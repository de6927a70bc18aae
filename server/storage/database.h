#pragma once

#include "server/storage/schema.h"
#include "server/storage/sqldialect.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace kitabora {

// One open connection of one service instance. Each instance uses its own
// connection name, so several services (tests, benchmarks) can share a process.
// A connection belongs to the thread that opened it: every thread of the
// service that reads or writes (each request thread and each worker) has its
// own, made with peer().
class Database {
public:
    explicit Database(DatabaseLocation location);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(QString* error);
    // Creates every missing table and index; existing data is kept.
    bool ensureSchema(QString* error);

    // Another connection to the same database, opened on the calling thread
    // and used only there. Write transactions of all the peers of one
    // connection take turns (SQLite has one writer at a time anyway; taking
    // turns here keeps a reader turned writer from failing half-way).
    std::unique_ptr<Database> peer(QString* error) const;

    QSqlDatabase connection() const;
    // The driver's own connection, for reads that write JSON text straight
    // from their rows: SQLite's handle (null on PostgreSQL) and PostgreSQL's
    // (null on SQLite).
    sqlite3* sqliteHandle() const { return m_sqlite; }
    pg_conn* postgresHandle() const { return m_postgres; }
    // A statement prepared on first use and kept for this connection's life;
    // null with error set when it does not compile.
    sqlite3_stmt* sqliteStatement(const QByteArray& sql, QString* error) const;
    // The same for Qt SQL: a query prepared once on this connection. Call
    // finish() on it when done so that it holds no read open.
    QSqlQuery& prepared(const QString& sql) const;
    const SqlDialect& dialect() const { return *m_dialect; }
    const DatabaseLocation& location() const { return m_location; }
    const QList<TableSpec>& tables() const { return m_tables; }
    const TableSpec* table(const QString& name) const;

    std::optional<QString> metaValue(const QString& key, QString* error) const;
    bool setMetaValue(const QString& key, const QString& value, QString* error);

    // A query on this connection; fails with the driver's text in error.
    bool exec(QSqlQuery& query, QString* error) const;
    bool exec(const QString& statement, QString* error) const;

private:
    friend class Transaction;

    DatabaseLocation m_location;
    std::unique_ptr<SqlDialect> m_dialect;
    QList<TableSpec> m_tables;
    QString m_connectionName;
    std::shared_ptr<QMutex> m_writeTurn; // shared by every peer
    sqlite3* m_sqlite = nullptr;
    pg_conn* m_postgres = nullptr;
    mutable QHash<QByteArray, sqlite3_stmt*> m_sqliteStatements;
    mutable std::map<QString, QSqlQuery> m_queries; // references stay valid
};

// While a service starts (creating the schema, seeding), another starting on
// the same SQLite file may hold the write lock for as long as its seeding
// takes: for that time, wait as long as that instead of failing.
class StartupWait {
public:
    explicit StartupWait(const Database& database);
    ~StartupWait();
    StartupWait(const StartupWait&) = delete;
    StartupWait& operator=(const StartupWait&) = delete;

private:
    const Database& m_database;
};

// Rolls back unless committed: an error half-way through a write changes nothing.
class Transaction {
public:
    enum class Kind { Read, Write };
    explicit Transaction(Database& database, Kind kind = Kind::Read);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit(QString* error);

private:
    Database& m_database;
    std::unique_lock<QMutex> m_turn;
    bool m_active = false;
};

} // namespace kitabora
