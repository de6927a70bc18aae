#include "server/auth/passwords.h"

#include <QCryptographicHash>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool sodiumReady() {
    // Safe to call from any thread and any number of times.
    return sodium_init() >= 0;
}

} // namespace

PasswordCost defaultPasswordCost() {
    // Three passes over 32 MiB: measured at 50 to 160 ms on an eight-core
    // office machine under load (bench_service BM_PasswordSignIn), and a
    // handful of sign-ins at once stays within a few hundred MiB.
    return {3, 32u * 1024 * 1024};
}

QString hashPassword(const QByteArray& password, PasswordCost cost) {
    if (!sodiumReady())
        return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.constData(), size_t(password.size()), cost.operations,
                              cost.memoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString& hash, const QByteArray& password) {
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray text = hash.toLatin1();
    return crypto_pwhash_str_verify(text.constData(), password.constData(),
                                    size_t(password.size())) == 0;
}

QString oneTimePassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr uint32_t kLetters = sizeof(kAlphabet) - 1;
    sodiumReady();
    QString out;
    for (int i = 0; i < 16; ++i) {
        if (i > 0 && i % 4 == 0)
            out += u'-';
        out += QLatin1Char(kAlphabet[randombytes_uniform(kLetters)]);
    }
    return out;
}

QByteArray newSessionToken() {
    sodiumReady();
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray tokenDigest(const QByteArray& token) {
    // A token carries 256 random bits: a plain digest cannot be reversed,
    // and it keeps the per-request check cheap.
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

} // namespace kitabora
