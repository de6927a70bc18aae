#include "server/storage/postgresdialect.h"

#include "server/storage/postgresdriver.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QString PostgresDialect::driverName() const {
    return u"QPSQL"_s;
}

// Values must reach PostgreSQL as parameters, which Qt's own driver does
// not do (see PostgresDriver).
std::unique_ptr<QSqlDriver> PostgresDialect::createDriver() const {
    return std::make_unique<PostgresDriver>();
}

QString PostgresDialect::columnType(ColumnType type) const {
    switch (type) {
    case ColumnType::Integer:
        return u"BIGINT"_s;
    case ColumnType::Number:
        return u"DOUBLE PRECISION"_s;
    case ColumnType::Bool:
        return u"BOOLEAN"_s;
    case ColumnType::Text:
    case ColumnType::Json:
        break;
    }
    return u"TEXT"_s;
}

void PostgresDialect::configure(QSqlDatabase& db, const DatabaseLocation& location) const {
    db.setHostName(location.host);
    db.setPort(location.port);
    db.setDatabaseName(location.databaseName);
    db.setUserName(location.userName);
    if (!location.password.isEmpty())
        db.setPassword(location.password);
    if (!location.connectOptions.isEmpty())
        db.setConnectOptions(location.connectOptions);
}

QStringList PostgresDialect::sessionSetup(const DatabaseLocation&) const {
    return {};
}

QString PostgresDialect::beginWriteStatement() const {
    // Writers of one school wait for each other on its version row.
    return u"BEGIN"_s;
}

QString PostgresDialect::seedLockStatement() const {
    // A fixed application lock id ("KTBR"), released when the transaction ends.
    return u"SELECT pg_advisory_xact_lock(1263812178)"_s;
}

} // namespace kitabora
