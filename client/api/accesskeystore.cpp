/*
 * Reads, writes and removes one secret in the desktop keyring through QtKeychain jobs, which share
 * one service and entry name so that each finds what another stored. Each operation starts its job
 * and returns at once; the outcome reaches the caller through the callback when the job finishes.
 */
#include "client/api/accesskeystore.h"

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString keyringService() {
    return u"Kitabora"_s;
}
QString keyringEntry() {
    return u"service-access-key"_s;
}

} // namespace

void KeyringAccessKeyStore::read(std::function<void(const QByteArray&, const QString&)> done) {
    auto* job = new QKeychain::ReadPasswordJob(keyringService());
    job->setKey(keyringEntry());
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        auto* reading = static_cast<QKeychain::ReadPasswordJob*>(j);
        // Nothing stored yet is an ordinary state, so it gives an empty key with an empty error
        // text.
        if (reading->error() == QKeychain::EntryNotFound)
            done({}, {});
        else if (reading->error() != QKeychain::NoError)
            done({}, reading->errorString());
        else
            done(reading->binaryData(), {});
    });
    job->start(); // deletes itself when finished
}

void KeyringAccessKeyStore::write(const QByteArray& key, std::function<void(const QString&)> done) {
    QKeychain::Job* job = nullptr;
    if (key.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(keyringService());
    } else {
        auto* writing = new QKeychain::WritePasswordJob(keyringService());
        writing->setBinaryData(key);
        job = writing;
    }
    job->setKey(keyringEntry());
    // The flag is copied now because key is a reference that may be gone when the job finishes.
    QObject::connect(job, &QKeychain::Job::finished,
                     [done = std::move(done), removing = key.isEmpty()](QKeychain::Job* j) {
                         // Removing an entry that does not exist counts as success, since the
                         // wanted state already holds.
                         const bool fine = j->error() == QKeychain::NoError ||
                                           (removing && j->error() == QKeychain::EntryNotFound);
                         done(fine ? QString() : j->errorString());
                     });
    job->start();
}

} // namespace kitabora
