#pragma once

#include "server/storage/database.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kitabora {

// How accounts of a database prove who they are. The demonstration database
// signs in by choosing an account (and is served on loopback only); a
// school's own database, made by `kitabora-service init`, asks for a password.
enum class SignInMode { Picker, Password };

// A database that never said otherwise is a demonstration database.
std::optional<SignInMode> readSignInMode(const Database& database, QString* error);
bool writeSignInMode(Database& database, SignInMode mode, QString* error);
QString signInModeText(SignInMode mode);

// The password hashes and the session tokens live in tables of their own,
// beside the bootstrap tables: nothing here ever travels to a client.
bool ensureCredentialTables(Database& database, QString* error);

// The stored Argon2id hash of an account; empty when it has none (or on a
// storage failure, with error set).
QString passwordHashOf(const Database& database, const QString& userId, QString* error);
bool storePasswordHash(Database& database, const QString& userId, const QString& hash,
                       QString* error);

// A session lives until it has gone unused for a school-day, or until its
// user signs out, is suspended or has the password reset.
inline constexpr qint64 kSessionIdleSeconds = 12 * 60 * 60;

struct SessionToken {
    QString userId;
    QDateTime lastUsed; // UTC
};
// The session of a token's digest; none when unknown.
std::optional<SessionToken> findSessionToken(const Database& database, const QByteArray& digest,
                                             QString* error);
bool storeSessionToken(Database& database, const QByteArray& digest, const QString& userId,
                       const QDateTime& now, QString* error);
bool touchSessionToken(Database& database, const QByteArray& digest, const QDateTime& now,
                       QString* error);
bool dropSessionToken(Database& database, const QByteArray& digest, QString* error);
bool dropSessionsOf(Database& database, const QString& userId, QString* error);

} // namespace kitabora
