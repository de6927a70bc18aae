/*
 * Runs Qt SQL statements over a single libpq connection. The driver opens the connection, lends it
 * to the results it creates and sends transaction commands on it. A result sends a text as it
 * stands through reset, or keeps a renumbered statement in prepare and sends it with its bound
 * values in exec. Both ways end in take, which turns libpq's answer into the state and row count
 * that fetch, size and data read. The whole answer lies in client memory, so moving between rows
 * changes an index and asks the server nothing.
 */
#include "server/storage/postgresdriver.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <vector>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Type oids of the built-in types the schema uses (pg_type.dat).
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// Used for record() and for NULL values alike, so a column reports the same type whether or not it
// holds a value. Oids are unsigned 32-bit numbers, too wide for int, hence qlonglong.
QMetaType metaTypeOf(Oid type) {
    switch (type) {
    case kBool:
        return QMetaType::fromType<bool>();
    case kInt2:
    case kInt4:
        return QMetaType::fromType<int>();
    case kInt8:
    case kOid:
        return QMetaType::fromType<qlonglong>();
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QMetaType::fromType<double>();
    case kBytea:
        return QMetaType::fromType<QByteArray>();
    default:
        break;
    }
    return QMetaType::fromType<QString>();
}

// "?" placeholders become $1, $2, … outside quoted texts and names.
QByteArray numberedPlaceholders(const QString& query) {
    // The scan goes byte by byte, which works for UTF-8 because no byte of a multi-byte character
    // equals an ASCII quote or question mark. Example: a = ? AND b = '?' AND c = ? becomes a = $1
    // AND b = '?' AND c = $2.
    const QByteArray text = query.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 16);
    char quote = 0;
    int next = 1;
    for (const char c : text) {
        if (quote) {
            // A doubled quote inside a text ('it''s') closes the text and opens it again at once,
            // so what follows still counts as quoted.
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(next++);
        } else {
            out += c;
        }
    }
    return out;
}

// A bound value as libpq's text form; nothing for SQL NULL.
std::optional<QByteArray> parameterText(const QVariant& value) {
    // Tested before the type, since a null variant can still carry one. An empty text is not null
    // and goes out as an empty string.
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "true" : "false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QByteArray::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (qIsNaN(number))
            return QByteArray("NaN");
        if (qIsInf(number))
            return QByteArray(number > 0 ? "Infinity" : "-Infinity");
        // 17 significant digits bring any finite double back unchanged: 0.1 is sent as
        // 0.10000000000000001.
        return QByteArray::number(number, 'g', 17);
    }
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    default:
        break;
    }
    return value.toString().toUtf8();
}

// Without a result there is nothing to ask but the connection, which holds the reason why none
// came back.
QString messageOf(const PGresult* result, PGconn* connection) {
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    return QString::fromUtf8(message).trimmed();
}

// Owns the PGresult of its last successful statement and borrows the driver's connection, so the
// driver must outlive every run. The row position and the active and select flags live in
// QSqlResult; take and clearResult keep them in step with m_result and m_rows.
class PostgresResult final : public QSqlResult {
public:
    explicit PostgresResult(const PostgresDriver* driver)
        : QSqlResult(driver)
        , m_driver(driver) {}
    ~PostgresResult() override { clearResult(); }

protected:
    QVariant handle() const override { return {}; }

    // The way of a query run without prepare: "?" is not rewritten and no values are sent. PQexec
    // accepts several statements separated by semicolons and returns the result of the last one
    // run.
    bool reset(const QString& query) override {
        clearResult();
        if (!connected())
            return false;
        return take(PQexec(m_driver->connection(), query.toUtf8().constData()));
    }

    // Nothing reaches the server here, so a syntax error shows up in exec. The renumbered text
    // stays for repeated runs with new values.
    bool prepare(const QString& query) override {
        clearResult();
        m_statement = numberedPlaceholders(query);
        return true;
    }

    bool exec() override {
        clearResult();
        if (!connected())
            return false;
        const QList<QVariant> values = boundValues();
        // Owns the bytes that the pointers in parameters refer to, so it has to live until
        // PQexecParams returns.
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(size_t(values.size()));
        std::vector<const char*> parameters;
        parameters.reserve(size_t(values.size()));
        for (const QVariant& value : values) {
            texts.push_back(parameterText(value));
            const std::optional<QByteArray>& text = texts.back();
            // Text parameters travel without a length, and libpq reads each up to its first NUL;
            // "ab\0cd" would arrive as "ab".
            if (text && text->contains('\0')) {
                setLastError(QSqlError(u"A value holds a NUL character"_s, QString(),
                                       QSqlError::StatementError));
                return false;
            }
            // A null pointer is libpq's SQL NULL. An empty QByteArray still gives a valid pointer,
            // which keeps '' and NULL apart.
            parameters.push_back(text ? text->constData() : nullptr);
        }
        // No parameter types are given, so the server infers each from its place in the statement:
        // "42" compared with a BIGINT column is read as a BIGINT. The final 0 asks for results in
        // text form, which data() parses.
        return take(PQexecParams(m_driver->connection(), m_statement.constData(),
                                 int(parameters.size()), nullptr, parameters.data(), nullptr,
                                 nullptr, 0));
    }

    QVariant data(int field) override {
        if (!m_result || at() < 0 || field < 0 || field >= PQnfields(m_result))
            return {};
        const Oid type = PQftype(m_result, field);
        // PQgetvalue gives an empty string for NULL, so NULL must be told apart first. The answer
        // is a null variant that still has the column's type.
        if (PQgetisnull(m_result, at(), field))
            return QVariant(metaTypeOf(type));
        const char* text = PQgetvalue(m_result, at(), field);
        switch (type) {
        case kBool:
            return text[0] == 't';
        case kInt2:
        case kInt4:
            return QByteArray::fromRawData(text, int(qstrlen(text))).toInt();
        case kInt8:
        case kOid:
            return QByteArray::fromRawData(text, int(qstrlen(text))).toLongLong();
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return QByteArray::fromRawData(text, int(qstrlen(text))).toDouble();
        // Bytea arrives escaped, for instance \x4142 for the bytes "AB". PQunescapeBytea allocates
        // its answer, which is copied before PQfreemem releases it.
        case kBytea: {
            size_t length = 0;
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
            const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return value;
        }
        default:
            break;
        }
        return QString::fromUtf8(text, PQgetlength(m_result, at(), field));
    }

    bool isNull(int field) override {
        return !m_result || at() < 0 || PQgetisnull(m_result, at(), field);
    }

    bool fetch(int row) override {
        // A row out of range leaves the position where it was. An empty result needs no case of
        // its own: fetchFirst asks for row 0 of 0 and fetchLast for row -1, and both fail here.
        if (!isActive() || !isSelect() || row < 0 || row >= m_rows)
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }

    int size() override { return isSelect() ? m_rows : -1; }

    // PQcmdTuples answers with text, empty for commands that count no rows, such as CREATE TABLE;
    // that reads as 0.
    int numRowsAffected() override {
        return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : -1;
    }

    QSqlRecord record() const override {
        QSqlRecord record;
        if (!m_result)
            return record;
        for (int i = 0; i < PQnfields(m_result); ++i)
            record.append(QSqlField(QString::fromUtf8(PQfname(m_result, i)),
                                    metaTypeOf(PQftype(m_result, i))));
        return record;
    }

    // Reached through QSqlQuery::finish. The rows are freed but m_statement stays, so the query
    // can bind new values and run again without another prepare.
    void detachFromResultSet() override { clearResult(); }

private:
    bool connected() {
        if (m_driver->connection())
            return true;
        setLastError(QSqlError(u"Not connected"_s, QString(), QSqlError::ConnectionError));
        return false;
    }

    // Takes ownership of the result, null included, and must follow clearResult, as it overwrites
    // m_result without freeing it. An empty query counts as a success without rows.
    bool take(PGresult* result) {
        m_result = result;
        switch (result ? PQresultStatus(result) : PGRES_FATAL_ERROR) {
        case PGRES_TUPLES_OK:
            m_rows = PQntuples(result);
            setSelect(true);
            setActive(true);
            return true;
        case PGRES_COMMAND_OK:
        case PGRES_EMPTY_QUERY:
            m_rows = 0;
            setSelect(false);
            setActive(true);
            return true;
        default:
            break;
        }
        // The SQLSTATE and the message point into the result, so both are copied into the error
        // before clearResult frees it.
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        setLastError(QSqlError(messageOf(result, m_driver->connection()),
                               QString::fromLatin1(state ? state : ""), QSqlError::StatementError,
                               QString::fromLatin1(state ? state : "")));
        clearResult();
        return false;
    }

    void clearResult() {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        setAt(QSql::BeforeFirstRow);
        setSelect(false);
        setActive(false);
    }

    const PostgresDriver* m_driver;
    PGresult* m_result = nullptr;
    int m_rows = 0;
    QByteArray m_statement;
};

} // namespace

PostgresDriver::PostgresDriver(QObject* parent)
    : QSqlDriver(parent) {}

PostgresDriver::~PostgresDriver() {
    PostgresDriver::close();
}

// QuerySize holds because the full answer is in memory. Named placeholders are not reported, so Qt
// rewrites :name to "?" before prepare sees the statement.
bool PostgresDriver::hasFeature(DriverFeature feature) const {
    switch (feature) {
    case Transactions:
    case QuerySize:
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
        return true;
    default:
        break;
    }
    return false;
}

// Settings left out fall back to libpq's own defaults; a port of 0 or less counts as not given.
// The client encoding is fixed to UTF8 because statements, values and results are converted as
// UTF-8 throughout.
bool PostgresDriver::open(const QString& database, const QString& user, const QString& password,
                          const QString& host, int port, const QString& connectOptions) {
    close();
    QList<QPair<QByteArray, QByteArray>> settings{{"host", host.toUtf8()},
                                                  {"dbname", database.toUtf8()},
                                                  {"client_encoding", "UTF8"},
                                                  {"application_name", "kitabora-service"},
                                                  {"connect_timeout", "10"}};
    if (port > 0)
        settings.append({"port", QByteArray::number(port)});
    if (!user.isEmpty())
        settings.append({"user", user.toUtf8()});
    if (!password.isEmpty())
        settings.append({"password", password.toUtf8()});
    if (connectOptions.startsWith(u"sslmode="))
        settings.append({"sslmode", connectOptions.mid(8).toUtf8()});
    // libpq wants two parallel arrays, each closed by a null pointer. They point into settings,
    // which must not change until the connection call is done.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : std::as_const(settings)) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // With the final 0, a database name containing "=" is taken as a name and not expanded as a
    // connection string.
    m_connection = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        setLastError(QSqlError(QString::fromUtf8(PQerrorMessage(m_connection)).trimmed(), QString(),
                               QSqlError::ConnectionError));
        // A failed attempt still leaves a connection object to free, after its message has been
        // read.
        PQfinish(m_connection);
        m_connection = nullptr;
        setOpenError(true);
        return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void PostgresDriver::close() {
    if (m_connection)
        PQfinish(m_connection);
    m_connection = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* PostgresDriver::createResult() const {
    return new PostgresResult(this);
}

// The statement must be spelled exactly like the command tag the server returns, in capitals and
// without a semicolon, because the two are compared.
bool PostgresDriver::command(const char* statement, const QString& failure) {
    if (!m_connection)
        return false;
    PGresult* result = PQexec(m_connection, statement);
    // A COMMIT of a transaction that failed earlier succeeds as a ROLLBACK:
    // that is no commit.
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(result), statement) == 0;
    if (!ok)
        setLastError(
            QSqlError(failure, messageOf(result, m_connection), QSqlError::TransactionError));
    PQclear(result);
    return ok;
}

bool PostgresDriver::beginTransaction() {
    return command("BEGIN", u"Could not start a transaction"_s);
}

bool PostgresDriver::commitTransaction() {
    return command("COMMIT", u"Could not commit the transaction"_s);
}

bool PostgresDriver::rollbackTransaction() {
    return command("ROLLBACK", u"Could not roll back the transaction"_s);
}

// A name already in quotes passes unchanged. Otherwise inner quotes are doubled: a"b becomes
// "a""b".
QString PostgresDriver::escapeIdentifier(const QString& identifier, IdentifierType) const {
    if (identifier.startsWith(u'"') && identifier.endsWith(u'"'))
        return identifier;
    QString escaped = identifier;
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

} // namespace kitabora
