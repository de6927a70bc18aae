#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <optional>

class QSettings;

namespace kitabora {

class ApiClient;

// Where this computer finds the school service: the address (the build's
// default until someone sets another in the Connection dialog) and,
// optionally, the school's own certificate authority. The access key is not
// here: it lives in the keyring (AccessKeyStore).
struct ConnectionSettings {
    QString address;
    QString authorityFile; // PEM; empty = the system's authorities only

    friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

ConnectionSettings readConnection(const QSettings& settings, const QString& builtInAddress);
void writeConnection(QSettings& settings, const ConnectionSettings& connection);

// Why an address cannot be used, or nothing: an http or https URL with a
// host and nothing after it but a path; plain http only on this computer,
// since anything else would send passwords and keys in the clear.
std::optional<QString> addressProblem(const QString& address);

// The certificates of a PEM file; none (error set) when it holds none.
std::optional<QList<QSslCertificate>> readAuthorities(const QString& path, QString* error);

// Points the client at the connection's address and authorities; false (and
// error) when the authority file cannot be read, in which case nothing changes.
bool applyConnection(ApiClient& api, const ConnectionSettings& connection, QString* error);

} // namespace kitabora
