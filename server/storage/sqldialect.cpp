#include "server/storage/sqldialect.h"

#include "server/storage/postgresdialect.h"
#include "server/storage/sqlitedialect.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

std::optional<DatabaseLocation> parsePostgres(const QString& text, QString* error) {
    const QUrl url(text, QUrl::StrictMode);
    DatabaseLocation location;
    location.kind = DatabaseLocation::Kind::Postgres;
    location.host = url.host();
    location.port = url.port(5432);
    location.userName = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.databaseName = url.path(QUrl::FullyDecoded).mid(1);
    if (!url.isValid() || location.host.isEmpty() || location.databaseName.isEmpty() ||
        location.databaseName.contains(u'/')) {
        if (error)
            *error =
                u"Invalid PostgreSQL address: expected postgres://user:password@host:port/database"_s;
        return std::nullopt;
    }
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        static constexpr std::array modes{u"disable", u"allow",     u"prefer",
                                          u"require", u"verify-ca", u"verify-full"};
        const bool knownMode = std::find(modes.begin(), modes.end(), value) != modes.end();
        if (name != u"sslmode" || !knownMode) {
            if (error)
                *error = u"Unsupported PostgreSQL address option: "_s + name;
            return std::nullopt;
        }
        location.connectOptions = u"sslmode="_s + value;
    }
    return location;
}

} // namespace

std::optional<DatabaseLocation> DatabaseLocation::parse(const QString& text, QString* error) {
    if (text == u":memory:")
        return DatabaseLocation{};
    if (text.startsWith(u"postgres://") || text.startsWith(u"postgresql://"))
        return parsePostgres(text, error);
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = u"No database given"_s;
        return std::nullopt;
    }
    DatabaseLocation location;
    location.kind = Kind::SqliteFile;
    location.path = text;
    return location;
}

QString DatabaseLocation::describe() const {
    switch (kind) {
    case Kind::SqliteMemory:
        return u"SQLite in memory"_s;
    case Kind::SqliteFile:
        return u"SQLite file "_s + path;
    case Kind::Postgres:
        break;
    }
    return u"PostgreSQL %1@%2:%3/%4"_s.arg(userName, host, QString::number(port), databaseName);
}

QString SqlDialect::quoted(const QString& identifier) {
    return u'"' + identifier + u'"';
}

std::unique_ptr<SqlDialect> SqlDialect::forLocation(const DatabaseLocation& location) {
    if (location.kind == DatabaseLocation::Kind::Postgres)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

} // namespace kitabora
