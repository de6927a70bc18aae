#pragma once

#include <QSqlDriver>

struct pg_conn;

namespace kitabora {

// Qt SQL's driver interface over libpq, for the service's PostgreSQL
// connections. Qt's own PostgreSQL driver writes bound values into the text
// of the statements it runs (EXECUTE name ('value')); this one sends them
// apart from the statement as parameters (PQexecParams), so no value can
// ever change what a statement does, and a value the driver cannot carry (a
// NUL character) fails the statement instead of cutting the text short.
// Queries keep using QSqlQuery with "?" placeholders, as on SQLite.
class PostgresDriver final : public QSqlDriver {
    Q_OBJECT

public:
    explicit PostgresDriver(QObject* parent = nullptr);
    ~PostgresDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    // connectOptions: "sslmode=…" or empty. Without a password, libpq looks
    // in PGPASSWORD and the password file, as every PostgreSQL client does.
    bool open(const QString& database, const QString& user, const QString& password,
              const QString& host, int port, const QString& connectOptions) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;

    pg_conn* connection() const { return m_connection; }

private:
    bool command(const char* statement, const QString& failure);

    pg_conn* m_connection = nullptr;
};

} // namespace kitabora
