/*
 * Screens raw request data before it is used: the Host header is reduced to a bare name, that name
 * is compared with the names the service answers to, and targets and JSON are searched for NUL
 * characters. hostOfHeader() lowers the case of what it returns and HostCheck lowers the names it
 * stores, because allows() is an exact set lookup.
 */
#include "server/http/requestscreen.h"

#include <QHostAddress>
#include <QNetworkInterface>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool allDigits(QByteArrayView text) {
    // Empty counts as no number, so a header ending in a bare colon, such as "school:", is
    // malformed.
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

QString addressText(const QHostAddress& address) {
    QHostAddress plain = address;
    // A scope names a local interface and isn't part of the address: "fe80::1%eth0" is kept as
    // "fe80::1".
    plain.setScopeId(QString());
    // An IPv4 address reached over an IPv6 socket reads as ::ffff:a.b.c.d.
    bool isV4 = false;
    const quint32 v4 = plain.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : plain.toString().toLower();
}

} // namespace

std::optional<QString> hostOfHeader(QByteArrayView value) {
    QByteArrayView host = value;
    QByteArrayView port;
    // Brackets let an IPv6 address hold colons of its own: "[::1]:8080" gives "::1". Without them
    // the first colon starts the port, so a bare "::1" is refused.
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return std::nullopt;
        const QByteArrayView rest = host.sliced(close + 1);
        host = host.sliced(1, close - 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(':'))
                return std::nullopt;
            port = rest.sliced(1);
            if (!allDigits(port))
                return std::nullopt;
        }
        return QString::fromLatin1(host).toLower();
    }
    const qsizetype colon = host.indexOf(':');
    if (colon >= 0) {
        port = host.sliced(colon + 1);
        host = host.first(colon);
        if (!allDigits(port))
            return std::nullopt;
    }
    if (host.isEmpty())
        return std::nullopt;
    for (const char c : host) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!fits)
            return std::nullopt;
    }
    return QString::fromLatin1(host).toLower();
}

HostCheck::HostCheck(const QString& listenHost, const QStringList& configured) {
    for (const QString& name : configured)
        m_names.insert(name.toLower());
    const QString host = listenHost.toLower();
    m_names.insert(host);
    const QHostAddress address(host);
    // "localhost" is compared as text because QHostAddress parses only numeric addresses and is
    // null for a name.
    if (host == u"localhost" || address.isLoopback()) {
        m_names.insert(u"localhost"_s);
        m_names.insert(u"127.0.0.1"_s);
        m_names.insert(u"::1"_s);
    }
    if (!address.isNull())
        m_names.insert(addressText(address));
    // Listening on every address: each of this machine's is a listening address.
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 ||
        address == QHostAddress::Any) {
        for (const QHostAddress& own : QNetworkInterface::allAddresses())
            m_names.insert(addressText(own));
    }
}

bool targetHoldsNul(QByteArrayView target) {
    // The bound keeps both digits inside the target. Decoding is looked at once: "%2500" passes,
    // since its percent sign is followed by "25".
    for (qsizetype i = target.indexOf('%'); i >= 0 && i + 2 < target.size();
         i = target.indexOf('%', i + 1)) {
        if (target[i + 1] == '0' && target[i + 2] == '0')
            return true;
    }
    return target.contains('\0');
}

bool jsonHoldsNul(QByteArrayView json) {
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '\0')
            return true;
        if (c != '\\')
            continue;
        // An escape: "\u0000" is a NUL; any other escaped character (a
        // backslash too, as in "\\u0000") is skipped whole.
        if (i + 5 < json.size() && json[i + 1] == 'u' && json.sliced(i + 2, 4) == "0000")
            return true;
        // Together with the loop's own step this passes the backslash and the character after it,
        // so an escaped backslash can't be taken for the start of a new escape.
        ++i;
    }
    return false;
}

} // namespace kitabora
