/*
 * Opens one Qt SQL connection to SQLite or PostgreSQL and runs schema creation, metadata, cached
 * statements and transactions over it. open() comes first: it registers the connection under
 * m_connectionName, where the later calls look it up, and picks out the driver's native handle.
 * ensureSchema() then builds the tables inside one write Transaction. Peers have their own
 * connection and statement caches but share the mutex that a write Transaction holds until it is
 * destroyed.
 */
#include "server/storage/database.h"

#include "server/storage/postgresdriver.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// IF NOT EXISTS leaves a table that is already there as it is, so a column added to a TableSpec
// does not reach existing databases through this statement. The primary key allows one row per
// owner and position.
QString createTableStatement(const SqlDialect& dialect, const TableSpec& table) {
    QStringList defs{SqlDialect::quoted(ownerColumn()) + u" TEXT NOT NULL"_s,
                     SqlDialect::quoted(orderColumn()) + u" INTEGER NOT NULL"_s};
    for (const ColumnSpec& c : table.columns)
        defs << SqlDialect::quoted(c.name) + u' ' + dialect.columnType(c.type);
    defs << u"PRIMARY KEY (%1, %2)"_s.arg(SqlDialect::quoted(ownerColumn()),
                                          SqlDialect::quoted(orderColumn()));
    return u"CREATE TABLE IF NOT EXISTS "_s + SqlDialect::quoted(table.name) + u" ("_s +
           defs.join(u", "_s) + u')';
}

// Lookups by id (identity, writes) beside the primary key's school + order.
QStringList indexStatements(const TableSpec& table) {
    QStringList statements;
    if (table.column(u"id"_s)) {
        // A table named t gets the index t_by_id. It is not UNIQUE, so it speeds up lookups
        // without rejecting repeated ids.
        statements << u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
            SqlDialect::quoted(table.name + u"_by_id"_s), SqlDialect::quoted(table.name),
            SqlDialect::quoted(u"id"_s));
    }
    return statements;
}

} // namespace

// Nothing is opened yet. The dialect is built from m_location because the parameter has been moved
// from by then, which relies on m_location being declared before m_dialect. The random suffix
// keeps names apart in Qt's process-wide connection registry.
Database::Database(DatabaseLocation location)
    : m_location(std::move(location))
    , m_dialect(SqlDialect::forLocation(m_location))
    , m_tables(schemaTables())
    , m_connectionName(u"kitabora-service-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_writeTurn(std::make_shared<QMutex>()) {}

Database::~Database() {
    // Statements first: a connection with statements still open cannot close.
    for (sqlite3_stmt* statement : std::as_const(m_sqliteStatements))
        sqlite3_finalize(statement);
    m_sqliteStatements.clear();
    m_queries.clear();
    {
        // The inner block destroys this handle before removeDatabase(), which expects no
        // QSqlDatabase copy of the connection to be alive. Passing false avoids opening the
        // connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// After a failure the connection stays registered until the destructor removes it.
bool Database::open(QString* error) {
    std::unique_ptr<QSqlDriver> driver = m_dialect->createDriver();
    if (!driver && !QSqlDatabase::isDriverAvailable(m_dialect->driverName())) {
        setError(error, u"The database driver %1 is not installed"_s.arg(m_dialect->driverName()));
        return false;
    }
    // When the dialect supplies a driver object, addDatabase() takes ownership of it, hence
    // release(); otherwise Qt creates the driver from its name.
    QSqlDatabase db = driver ? QSqlDatabase::addDatabase(driver.release(), m_connectionName)
                             : QSqlDatabase::addDatabase(m_dialect->driverName(), m_connectionName);
    m_dialect->configure(db, m_location);
    if (!db.open()) {
        setError(error, u"Cannot open %1: %2"_s.arg(m_location.describe(), db.lastError().text()));
        return false;
    }
    for (const QString& statement : m_dialect->sessionSetup(m_location)) {
        if (!exec(statement, error))
            return false;
    }
    if (const auto* postgres = qobject_cast<const PostgresDriver*>(db.driver())) {
        m_postgres = postgres->connection();
        return true;
    }
    // The variant holds the sqlite3* itself, so constData() points to that pointer. The type name
    // is checked before the cast; for another type m_sqlite stays null and sqliteStatement()
    // reports an error.
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_sqlite = *static_cast<sqlite3* const*>(handle.constData());
    return true;
}

std::unique_ptr<Database> Database::peer(QString* error) const {
    auto other = std::make_unique<Database>(m_location);
    // Replaces the mutex made by the peer's constructor before the peer can start a write, so
    // peers of peers also share one turn.
    other->m_writeTurn = m_writeTurn;
    if (!other->open(error))
        return nullptr;
    return other;
}

// Cached by exact SQL text. A cached statement comes back as its last user left it, so callers
// must reset it and bind again. A statement that fails to compile is not cached and is tried again
// next time.
sqlite3_stmt* Database::sqliteStatement(const QByteArray& sql, QString* error) const {
    if (sqlite3_stmt* cached = m_sqliteStatements.value(sql))
        return cached;
    if (!m_sqlite) {
        setError(error, u"Not an SQLite connection"_s);
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_sqlite, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        // The message is copied before finalizing, as it belongs to the connection and later calls
        // may replace it.
        setError(error, QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_sqliteStatements.insert(sql, statement);
    return statement;
}

// Callers using the same SQL share one query object, so one must be finished with its rows before
// the next runs it.
QSqlQuery& Database::prepared(const QString& sql) const {
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        it = m_queries.emplace(sql, QSqlQuery(connection())).first;
        it->second.prepare(sql);
    }
    return it->second;
}

bool Database::ensureSchema(QString* error) {
    // A write transaction from the start: services starting together on one
    // new file queue for the write lock instead of failing half-way when
    // another one has written since they first read.
    const StartupWait wait(*this);
    // Declared after wait, so it is destroyed first: a rollback on an early return still runs
    // under the long timeout.
    Transaction transaction(*this, Transaction::Kind::Write);
    // Services starting together on one PostgreSQL database take turns.
    const QString lock = m_dialect->seedLockStatement();
    if (!lock.isEmpty() && !exec(lock, error))
        return false;
    if (!exec(
            u"CREATE TABLE IF NOT EXISTS service_meta (\"key\" TEXT PRIMARY KEY, \"value\" TEXT NOT NULL)"_s,
            error))
        return false;
    for (const TableSpec& table : m_tables) {
        if (!exec(createTableStatement(*m_dialect, table), error))
            return false;
        for (const QString& statement : indexStatements(table)) {
            if (!exec(statement, error))
                return false;
        }
    }
    return transaction.commit(error);
}

QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(m_connectionName, false);
}

const TableSpec* Database::table(const QString& name) const {
    for (const TableSpec& t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// Returns nullopt both for a missing key and for a failed query; only the failure sets error.
std::optional<QString> Database::metaValue(const QString& key, QString* error) const {
    QSqlQuery query(connection());
    query.prepare(u"SELECT \"value\" FROM service_meta WHERE \"key\" = ?"_s);
    query.addBindValue(key);
    if (!exec(query, error) || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

// Delete then insert replaces the value without database-specific upsert syntax. The two steps are
// one change only inside a caller's transaction.
bool Database::setMetaValue(const QString& key, const QString& value, QString* error) {
    QSqlQuery remove(connection());
    remove.prepare(u"DELETE FROM service_meta WHERE \"key\" = ?"_s);
    remove.addBindValue(key);
    QSqlQuery insert(connection());
    insert.prepare(u"INSERT INTO service_meta (\"key\", \"value\") VALUES (?, ?)"_s);
    insert.addBindValue(key);
    insert.addBindValue(value);
    return exec(remove, error) && exec(insert, error);
}

bool Database::exec(QSqlQuery& query, QString* error) const {
    if (query.exec())
        return true;
    setError(error, query.lastError().text());
    return false;
}

bool Database::exec(const QString& statement, QString* error) const {
    QSqlQuery query(connection());
    if (query.exec(statement))
        return true;
    setError(error, query.lastError().text());
    return false;
}

StartupWait::StartupWait(const Database& database)
    : m_database(database) {
    // 10 * 60 * 1000 is 600,000 milliseconds, ten minutes. An empty statement means the dialect
    // has nothing to set.
    const QString statement = database.dialect().busyTimeoutStatement(10 * 60 * 1000);
    if (!statement.isEmpty())
        database.exec(statement, nullptr);
}

StartupWait::~StartupWait() {
    const QString statement = m_database.dialect().busyTimeoutStatement(0);
    if (!statement.isEmpty())
        m_database.exec(statement, nullptr);
}

// m_turn is declared before m_active, so a writer has the mutex before its begin statement runs.
// The mutex is not recursive: a thread opening a second write Transaction while holding one would
// block itself. A failed begin leaves m_active false, which commit() reports.
Transaction::Transaction(Database& database, Kind kind)
    : m_database(database)
    , m_turn(kind == Kind::Write ? std::unique_lock<QMutex>(*database.m_writeTurn)
                                 : std::unique_lock<QMutex>())
    , m_active(kind == Kind::Write
                   ? database.exec(database.dialect().beginWriteStatement(), nullptr)
                   : database.connection().transaction()) {}

// The rollback runs before m_turn is released, so the next writer starts only after this one has
// ended.
Transaction::~Transaction() {
    if (m_active)
        m_database.connection().rollback();
}

bool Transaction::commit(QString* error) {
    if (!m_active) {
        setError(error, u"No transaction is open"_s);
        return false;
    }
    // Cleared before the attempt because both outcomes end the transaction here, leaving the
    // destructor nothing to roll back. The write turn is still held until destruction.
    m_active = false;
    QSqlDatabase db = m_database.connection();
    if (db.commit())
        return true;
    // Read before rollback(), which could replace the connection's last error.
    setError(error, db.lastError().text());
    db.rollback();
    return false;
}

} // namespace kitabora
