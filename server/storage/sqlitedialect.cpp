#include "server/storage/sqlitedialect.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A second process on the same file waits this long for the writer instead
// of failing at once.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

QString SqliteDialect::driverName() const {
    return u"QSQLITE"_s;
}

QString SqliteDialect::columnType(ColumnType type) const {
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Bool:
        return u"INTEGER"_s;
    case ColumnType::Number:
        return u"REAL"_s;
    case ColumnType::Text:
    case ColumnType::Json:
        break;
    }
    return u"TEXT"_s;
}

void SqliteDialect::configure(QSqlDatabase& db, const DatabaseLocation& location) const {
    db.setDatabaseName(location.kind == DatabaseLocation::Kind::SqliteMemory ? u":memory:"_s
                                                                             : location.path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kBusyTimeoutMs));
}

QStringList SqliteDialect::sessionSetup(const DatabaseLocation& location) const {
    QStringList statements{u"PRAGMA foreign_keys = ON"_s};
    // A write-ahead log lets readers go on while a write commits; with
    // synchronous FULL every commit is on disk before the service answers,
    // so an acknowledged write survives a power cut (NORMAL could lose the
    // last commits of the log, which the service has already confirmed).
    if (location.kind == DatabaseLocation::Kind::SqliteFile)
        statements << u"PRAGMA journal_mode = WAL"_s << u"PRAGMA synchronous = FULL"_s;
    return statements;
}

QString SqliteDialect::beginWriteStatement() const {
    return u"BEGIN IMMEDIATE"_s;
}

QString SqliteDialect::busyTimeoutStatement(int milliseconds) const {
    return u"PRAGMA busy_timeout = %1"_s.arg(milliseconds > 0 ? milliseconds : kBusyTimeoutMs);
}

QString SqliteDialect::seedLockStatement() const {
    return {};
}

} // namespace kitabora
