#pragma once

#include "server/storage/schema.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kitabora {

// Where the service keeps its data, as given on the command line.
struct DatabaseLocation {
    enum class Kind { SqliteFile, SqliteMemory, Postgres };
    Kind kind = Kind::SqliteMemory;
    QString path; // SQLite file
    QString host;
    int port = 5432;
    QString databaseName;
    QString userName;
    QString password;
    QString connectOptions; // QPSQL options taken from the URL query (sslmode only)

    // ":memory:", "postgres://user:pass@host:port/db" or a file path.
    static std::optional<DatabaseLocation> parse(const QString& text, QString* error);
    // For logs and messages: never carries the password.
    QString describe() const;
};

// What differs between the databases the service runs on. Everything else
// (the schema, the queries, the seeding) is shared.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual QString driverName() const = 0;
    // The driver to open connections with, when it is not Qt's own of
    // driverName() (null then).
    virtual std::unique_ptr<QSqlDriver> createDriver() const { return nullptr; }
    virtual QString columnType(ColumnType type) const = 0;
    // Connection parameters of the location.
    virtual void configure(QSqlDatabase& db, const DatabaseLocation& location) const = 0;
    // Statements run once on every new connection.
    virtual QStringList sessionSetup(const DatabaseLocation& location) const = 0;
    // Run inside the schema and seeding transactions so that two services
    // starting on one database at the same moment do not both create or seed
    // it; empty when the database's own write lock already serialises them.
    virtual QString seedLockStatement() const = 0;
    // Starts a transaction that will write: it takes the database's write
    // lock at once where reading first and writing later could fail when
    // another connection writes in between.
    virtual QString beginWriteStatement() const = 0;
    // Sets how long a statement waits for another connection's lock
    // (0: back to the usual wait); empty where the database waits anyway.
    virtual QString busyTimeoutStatement(int) const { return {}; }

    // Identifiers come from the fixed schema only; quoting keeps words such
    // as "key" and "position" usable as column names on every database.
    static QString quoted(const QString& identifier);

    static std::unique_ptr<SqlDialect> forLocation(const DatabaseLocation& location);
};

} // namespace kitabora
