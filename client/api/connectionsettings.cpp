/*
 * Loads and saves where the service is, checks an address and applies the connection to the
 * client. Reading falls back to the built-in address when the stored one is missing or fails the
 * check, while writing stores what it is given, so a caller that wants to report a bad address has
 * to run addressProblem before saving.
 */
#include "client/api/connectionsettings.h"

#include "client/api/apiclient.h"

#include <QFile>
#include <QHostAddress>
#include <QSettings>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString addressKey() {
    return u"kitabora.serviceAddress"_s;
}
QString authorityKey() {
    return u"kitabora.schoolAuthority"_s;
}

// Works on the text alone, with no name lookup: "localhost" or a literal loopback address passes,
// while another name that resolves to this computer does not.
bool isThisComputer(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

ConnectionSettings readConnection(const QSettings& settings, const QString& builtInAddress) {
    ConnectionSettings connection;
    connection.address = settings.value(addressKey()).toString();
    if (connection.address.isEmpty() || addressProblem(connection.address))
        connection.address = builtInAddress;
    connection.authorityFile = settings.value(authorityKey()).toString();
    return connection;
}

void writeConnection(QSettings& settings, const ConnectionSettings& connection) {
    settings.setValue(addressKey(), connection.address);
    if (connection.authorityFile.isEmpty())
        settings.remove(authorityKey());
    else
        settings.setValue(authorityKey(), connection.authorityFile);
}

std::optional<QString> addressProblem(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https"))
        return u"Enter the service's address, e.g. https://kitabora.school.local:8787"_s;
    // ApiClient appends request paths to this text, so a query or fragment would swallow them.
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return u"The address takes no user, query or fragment"_s;
    if (url.scheme() == u"http" && !isThisComputer(url.host()))
        return u"Use https:// for a service on the network"_s;
    return std::nullopt;
}

std::optional<QList<QSslCertificate>> readAuthorities(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Cannot read %1: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    // At most 4 MiB (4,194,304 bytes) are read, so a huge file chosen by mistake cannot fill
    // memory; certificates beyond that are not seen.
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(file.read(4 * 1024 * 1024), QSsl::Pem);
    if (certificates.isEmpty()) {
        *error = u"%1 holds no PEM certificate"_s.arg(path);
        return std::nullopt;
    }
    return certificates;
}

bool applyConnection(ApiClient& api, const ConnectionSettings& connection, QString* error) {
    QList<QSslCertificate> authorities;
    if (!connection.authorityFile.isEmpty()) {
        // Reading comes before either setter, so a failure leaves both address and authorities as
        // they were.
        const auto read = readAuthorities(connection.authorityFile, error);
        if (!read)
            return false;
        authorities = *read;
    }
    // Trimmed again because addressProblem accepts surrounding spaces and the stored text keeps
    // them.
    api.setBaseUrl(connection.address.trimmed());
    // Without an authority file the list is empty, which clears authorities set earlier.
    api.setCertificateAuthorities(authorities);
    return true;
}

} // namespace kitabora
