/*
 * Reads and writes the credential side of a database: the sign-in mode as a meta value, one
 * password hash per account, and session tokens found by their digest. Most writes go through run,
 * which binds values by position and reports whether the statement executed, not whether it
 * touched a row. ensureCredentialTables must have succeeded on the database before the hash and
 * token functions can work. Times are stored as UTC text and read back as UTC.
 */
#include "server/auth/credentials.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString modeKey() {
    return u"sign_in_mode"_s;
}

QString stamp(const QDateTime& moment) {
    return moment.toUTC().toString(Qt::ISODate);
}

// The values must come in the order of the question marks in the SQL. The query is a reference
// handed out by the database, so finish releases its result on success and failure alike before
// the statement is used again.
bool run(const Database& database, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery& query = database.prepared(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    const bool ok = database.exec(query, error);
    query.finish();
    return ok;
}

} // namespace

QString signInModeText(SignInMode mode) {
    return mode == SignInMode::Password ? u"password"_s : u"picker"_s;
}

std::optional<SignInMode> readSignInMode(const Database& database, QString* error) {
    // A local error text tells a failed read from a missing value, even when the caller passes no
    // error pointer.
    QString readError;
    const std::optional<QString> stored = database.metaValue(modeKey(), &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return std::nullopt;
    }
    if (!stored || *stored == u"picker")
        return SignInMode::Picker;
    if (*stored == u"password")
        return SignInMode::Password;
    // An unknown word is an error rather than a fallback to Picker, which would let accounts in
    // without a password. The quoted value is cut to 40 characters to keep the message short.
    if (error)
        *error = u"Unknown sign-in mode \"%1\" in the database"_s.arg(stored->left(40));
    return std::nullopt;
}

bool writeSignInMode(Database& database, SignInMode mode, QString* error) {
    return database.setMetaValue(modeKey(), signInModeText(mode), error);
}

// Can run on every start, since existing tables are left as they are. The index serves
// dropSessionsOf, which searches by user and not by the primary key.
bool ensureCredentialTables(Database& database, QString* error) {
    const QStringList statements{
        u"CREATE TABLE IF NOT EXISTS account_passwords (user_id TEXT PRIMARY KEY, "
        u"password_hash TEXT NOT NULL, changed_utc TEXT NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS session_tokens (token_digest TEXT PRIMARY KEY, "
        u"user_id TEXT NOT NULL, created_utc TEXT NOT NULL, last_used_utc TEXT NOT NULL)"_s,
        u"CREATE INDEX IF NOT EXISTS session_tokens_by_user ON session_tokens (user_id)"_s,
    };
    for (const QString& statement : statements)
        if (!database.exec(statement, error))
            return false;
    return true;
}

QString passwordHashOf(const Database& database, const QString& userId, QString* error) {
    QSqlQuery& query =
        database.prepared(u"SELECT password_hash FROM account_passwords WHERE user_id = ?"_s);
    query.addBindValue(userId);
    QString hash;
    if (database.exec(query, error) && query.next())
        hash = query.value(0).toString();
    query.finish();
    return hash;
}

bool storePasswordHash(Database& database, const QString& userId, const QString& hash,
                       QString* error) {
    const QString now = stamp(QDateTime::currentDateTimeUtc());
    // The old row goes first because user_id is the primary key and a second insert would fail. No
    // transaction is opened here; createSchoolDatabase calls this inside its own.
    return run(database, u"DELETE FROM account_passwords WHERE user_id = ?"_s, {userId}, error) &&
           run(database,
               u"INSERT INTO account_passwords (user_id, password_hash, changed_utc) "
               u"VALUES (?, ?, ?)"_s,
               {userId, hash, now}, error);
}

// Does not judge whether the session has expired: lastUsed is returned so that the caller can
// compare it with kSessionIdleSeconds.
std::optional<SessionToken> findSessionToken(const Database& database, const QByteArray& digest,
                                             QString* error) {
    QSqlQuery& query = database.prepared(
        u"SELECT user_id, last_used_utc FROM session_tokens WHERE token_digest = ?"_s);
    query.addBindValue(QString::fromLatin1(digest));
    std::optional<SessionToken> found;
    if (database.exec(query, error) && query.next()) {
        QDateTime lastUsed = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
        // Fixes the time as UTC even when the stored text carries no zone mark, which would
        // otherwise be read as local time.
        lastUsed.setTimeSpec(Qt::UTC);
        found = SessionToken{query.value(0).toString(), lastUsed};
    }
    query.finish();
    return found;
}

bool storeSessionToken(Database& database, const QByteArray& digest, const QString& userId,
                       const QDateTime& now, QString* error) {
    return run(database,
               u"INSERT INTO session_tokens (token_digest, user_id, created_utc, last_used_utc) "
               u"VALUES (?, ?, ?, ?)"_s,
               {QString::fromLatin1(digest), userId, stamp(now), stamp(now)}, error);
}

bool touchSessionToken(Database& database, const QByteArray& digest, const QDateTime& now,
                       QString* error) {
    // An unknown digest updates no row and still gives true, so success here does not prove that
    // the session exists.
    return run(database, u"UPDATE session_tokens SET last_used_utc = ? WHERE token_digest = ?"_s,
               {stamp(now), QString::fromLatin1(digest)}, error);
}

bool dropSessionToken(Database& database, const QByteArray& digest, QString* error) {
    return run(database, u"DELETE FROM session_tokens WHERE token_digest = ?"_s,
               {QString::fromLatin1(digest)}, error);
}

bool dropSessionsOf(Database& database, const QString& userId, QString* error) {
    return run(database, u"DELETE FROM session_tokens WHERE user_id = ?"_s, {userId}, error);
}

} // namespace kitabora
