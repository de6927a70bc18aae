#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

// The host name a Host header names, lower case, without port or IPv6
// brackets; nothing when the header is malformed.
std::optional<QString> hostOfHeader(QByteArrayView value);

// The names a request may address the service by: the listening address,
// the loopback names when it listens on loopback, every address of the
// machine when it listens on all of them, and the names configured. A web
// page that points a name of its own at the service's address (DNS
// rebinding) sends that name, and is refused.
class HostCheck {
public:
    HostCheck() = default;
    HostCheck(const QString& listenHost, const QStringList& configured);

    bool allows(const QString& host) const { return m_names.contains(host); }

private:
    QSet<QString> m_names;
};

// A NUL character may end a text early in one database driver and not in
// another: it is refused wherever a request can carry one. In a request
// target as "%00"; in JSON as a raw byte or the escape "\u0000".
bool targetHoldsNul(QByteArrayView target);
bool jsonHoldsNul(QByteArrayView json);

} // namespace kitabora
