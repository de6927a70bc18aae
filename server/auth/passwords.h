#pragma once

#include <QByteArray>
#include <QString>

namespace kitabora {

// Passwords are kept only as Argon2id hashes in libsodium's self-describing
// text form (algorithm, cost and salt travel inside), so the cost can be
// raised later without making older hashes unreadable.
struct PasswordCost {
    unsigned long long operations;
    size_t memoryBytes;
};
// About a tenth of a second on a school office PC: slow enough to make
// guessing from a stolen database costly, quick enough for a sign-in.
PasswordCost defaultPasswordCost();

// Empty on failure (out of memory).
QString hashPassword(const QByteArray& password, PasswordCost cost = defaultPasswordCost());
bool passwordMatches(const QString& hash, const QByteArray& password);

// A password that is shown once to whoever creates or resets an account:
// four groups of four letters and digits, without look-alikes (0/O, 1/l/I).
QString oneTimePassword();
// A random session token (256 bits, URL-safe base64) and the digest the
// service keeps instead of it.
QByteArray newSessionToken();
QByteArray tokenDigest(const QByteArray& token);

// New passwords chosen by a user: at least this many characters.
inline constexpr int kMinimumPasswordLength = 8;
inline constexpr int kMaximumPasswordLength = 256;

} // namespace kitabora
