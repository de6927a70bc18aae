#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace kitabora {

// Where the client keeps the service's access key between starts: never in
// a settings file, always in the desktop's keyring. Reads and writes finish
// later, on the event thread; an error text is empty on success.
class AccessKeyStore {
public:
    virtual ~AccessKeyStore() = default;
    // An empty key when none is stored.
    virtual void read(std::function<void(const QByteArray& key, const QString& error)> done) = 0;
    // An empty key removes the stored one.
    virtual void write(const QByteArray& key, std::function<void(const QString& error)> done) = 0;
};

// The desktop keyring (Secret Service, KWallet, Windows credentials).
class KeyringAccessKeyStore final : public AccessKeyStore {
public:
    void read(std::function<void(const QByteArray&, const QString&)> done) override;
    void write(const QByteArray& key, std::function<void(const QString&)> done) override;
};

} // namespace kitabora
