#pragma once

#include "server/storage/schema.h"
#include "server/storage/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <optional>

namespace kitabora {

// One open connection of one service instance. Each instance uses its own
// connection name, so several services (tests, benchmarks) can share a process.
class Database {
public:
    explicit Database(DatabaseLocation location);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(QString* error);
    // Creates every missing table and index; existing data is kept.
    bool ensureSchema(QString* error);

    QSqlDatabase connection() const;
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
    DatabaseLocation m_location;
    std::unique_ptr<SqlDialect> m_dialect;
    QList<TableSpec> m_tables;
    QString m_connectionName;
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
    bool m_active = false;
};

} // namespace kitabora
