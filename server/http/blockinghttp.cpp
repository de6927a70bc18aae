/*
 * Sends one POST over a plain or TLS socket and blocks until the answer is complete. postAndWait
 * writes the request by hand, then gathers bytes and runs parse over the whole buffer after every
 * read, since parse keeps no state between calls. A single deadline covers connecting, sending and
 * reading. Failures come back with status 0 and an error text.
 */
#include "server/http/blockinghttp.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <memory>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Bounds the raw answer, headers included, and also the size a single chunk may announce.
constexpr qsizetype kMaxAnswerBytes = 4 * 1024 * 1024;

// Held at zero or above because the socket waits take -1 as waiting without end.
int remaining(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// The body after the headers, or nothing while more must be read.
struct Parsed {
    // With neither flag set the caller reads on. The status may already be filled in by then, so
    // it counts only once complete is set.
    bool complete = false;
    bool malformed = false;
    int status = 0;
    QByteArray body;
};

QByteArray headerValue(const QList<QByteArray>& lines, QByteArrayView name) {
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // The status line has no colon before a header name and is passed over. Trimming also
        // removes the "\r" left by splitting at "\n". The first match wins.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Chunked bodies: size line, data, CRLF, ..., a zero size ends it.
std::optional<QByteArray> unchunk(QByteArrayView data, bool* malformed) {
    // nullopt means either more data is needed or the data is bad, and only *malformed tells
    // which. For "3\r\nabc\r\n0\r\n" the size line ends at 1, the data starts at 3 and needs 8
    // bytes in all, "abc" is taken, and the zero size found at 8 ends the body.
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArrayView sizeText = data.sliced(at, lineEnd - at);
        // A chunk extension is cut off: "1a;x=1" leaves "1a", which is 26 bytes.
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText = sizeText.first(semicolon);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        // The upper bound also keeps the sum of position and size below from overflowing.
        if (!ok || size < 0 || size > kMaxAnswerBytes) {
            *malformed = true;
            return std::nullopt;
        }
        at = lineEnd + 2;
        if (size == 0)
            return out;
        // The extra 2 is the CRLF after the data; a chunk is taken only once that has arrived as
        // well.
        if (data.size() < at + size + 2)
            return std::nullopt;
        out.append(data.sliced(at, size));
        at += size + 2;
    }
}

Parsed parse(const QByteArray& data, bool closed) {
    Parsed p;
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // An unfinished head is normal while the connection is open, but after the close nothing
        // can complete it.
        p.malformed = closed;
        return p;
    }
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    // "HTTP/1.1 200 OK" gives 200 from its second part. With fewer than two parts ok stays false
    // and the answer is refused below.
    p.status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
    if (!ok || !statusLine.first().startsWith("HTTP/")) {
        p.malformed = true;
        return p;
    }
    const QByteArrayView rest = QByteArrayView(data).sliced(headEnd + 4);
    // Looked at before Content-Length, because in HTTP the chunked coding overrides a length sent
    // along with it.
    if (headerValue(lines, "Transfer-Encoding").toLower().contains("chunked")) {
        if (std::optional<QByteArray> body = unchunk(rest, &p.malformed)) {
            p.body = *body;
            p.complete = true;
        }
        return p;
    }
    const QByteArray length = headerValue(lines, "Content-Length");
    if (!length.isEmpty()) {
        const qlonglong size = length.toLongLong(&ok);
        if (!ok || size < 0) {
            p.malformed = true;
            return p;
        }
        // Bytes beyond the announced length are ignored; fewer mean reading on.
        if (rest.size() >= size) {
            p.body = rest.first(size).toByteArray();
            p.complete = true;
        }
        return p;
    }
    // Neither: the body runs until the connection closes.
    if (closed) {
        p.body = rest.toByteArray();
        p.complete = true;
    }
    return p;
}

HttpExchange failure(const QString& error) {
    HttpExchange e;
    e.error = error;
    return e;
}

} // namespace

HttpExchange postAndWait(const HttpPost& post) {
    const bool tls = post.url.scheme() == u"https";
    if (!tls && post.url.scheme() != u"http")
        return failure(u"unsupported address"_s);
    QDeadlineTimer deadline(post.timeoutMs);
    std::unique_ptr<QTcpSocket> socket;
    const QString host = post.url.host();
    const quint16 port = quint16(post.url.port(tls ? 443 : 80));
    if (tls) {
        auto ssl = std::make_unique<QSslSocket>();
        ssl->connectToHostEncrypted(host, port);
        // Waits for the connection and the TLS handshake together, so no request byte is sent
        // before encryption stands.
        if (!ssl->waitForEncrypted(remaining(deadline)))
            return failure(ssl->errorString());
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, port);
        if (!socket->waitForConnected(remaining(deadline)))
            return failure(socket->errorString());
    }

    QByteArray request = "POST " + post.url.path(QUrl::FullyEncoded).toLatin1();
    // An empty path leaves the text ending in the space after POST, and the request line needs at
    // least "/".
    if (request.endsWith(' '))
        request += '/';
    if (post.url.hasQuery())
        request += '?' + post.url.query(QUrl::FullyEncoded).toLatin1();
    request += " HTTP/1.1\r\nHost: " + post.url.host(QUrl::FullyEncoded).toLatin1();
    // port() is -1 when the address names none, and the Host header then goes without one.
    if (post.url.port() > 0)
        request += ':' + QByteArray::number(post.url.port());
    // Asking for the close matters for answers with neither chunks nor a length, whose end parse
    // can tell only by the connection closing.
    request +=
        "\r\nContent-Length: " + QByteArray::number(post.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : post.headers)
        request += name + ": " + value + "\r\n";
    request += "\r\n" + post.body;

    socket->write(request);
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(remaining(deadline)))
            return failure(deadline.hasExpired() ? u"timed out"_s : socket->errorString());

    QByteArray answer;
    for (;;) {
        answer += socket->readAll();
        // Taken after reading, so the last bytes before a close are parsed together with the
        // knowledge that no more will come.
        const bool closed = socket->state() != QAbstractSocket::ConnectedState;
        if (answer.size() > kMaxAnswerBytes)
            return failure(u"the answer is too large"_s);
        const Parsed parsed = parse(answer, closed);
        if (parsed.malformed)
            return failure(u"the answer is not HTTP"_s);
        if (parsed.complete)
            return {parsed.status, parsed.body, {}};
        if (closed)
            return failure(u"the connection closed before the answer was complete"_s);
        if (deadline.hasExpired())
            return failure(u"timed out"_s);
        // A wait that returns false is not yet a failure: the peer may have closed, or bytes may
        // be waiting. Both go round the loop again, where the rest is read and parsed; only an
        // open connection with nothing to read ends here.
        if (!socket->waitForReadyRead(remaining(deadline)) && socket->bytesAvailable() == 0 &&
            socket->state() == QAbstractSocket::ConnectedState)
            return failure(deadline.hasExpired() ? u"timed out"_s : socket->errorString());
    }
}

} // namespace kitabora
