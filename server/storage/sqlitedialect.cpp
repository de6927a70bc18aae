#include "server/storage/sqlitedialect.h"

using namespace Qt::StringLiterals;

namespace kitabora {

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
    // A second process on the same file waits for the writer instead of failing at once.
    QString options = u"QSQLITE_BUSY_TIMEOUT=5000"_s;
    if (location.kind == DatabaseLocation::Kind::SqliteFile) {
        db.setDatabaseName(location.path);
    } else if (location.path.isEmpty()) {
        db.setDatabaseName(u":memory:"_s);
    } else {
        // A named database in memory, one for all the connections of a service.
        db.setDatabaseName(u"file:"_s + location.path + u"?mode=memory&cache=shared"_s);
        options += u";QSQLITE_OPEN_URI"_s;
    }
    db.setConnectOptions(options);
}

QStringList SqliteDialect::sessionSetup(const DatabaseLocation& location) const {
    QStringList statements{u"PRAGMA foreign_keys = ON"_s};
    if (location.kind == DatabaseLocation::Kind::SqliteFile)
        statements << u"PRAGMA journal_mode = WAL"_s << u"PRAGMA synchronous = NORMAL"_s;
    // Connections sharing one database in memory lock whole tables against
    // each other and fail at once instead of waiting; readers that take no
    // table locks never meet a writer (writes take turns in the service).
    if (location.kind == DatabaseLocation::Kind::SqliteMemory && !location.path.isEmpty())
        statements << u"PRAGMA read_uncommitted = 1"_s;
    return statements;
}

QString SqliteDialect::seedLockStatement() const {
    return {};
}

} // namespace kitabora
