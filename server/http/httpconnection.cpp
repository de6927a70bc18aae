#include "server/http/httpconnection.h"

#include "server/http/connectionlimits.h"
#include "server/storage/database.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QtDebug>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// While a request is answered the connection reads no further: the kernel
// holds back a client that keeps sending.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
// A connection told to close that the client does not let go of.
constexpr int kClosingGraceMs = 2000;
// What is read and dropped, at most, after refusing a body too large to read.
constexpr qint64 kLingerBytes = 4 * 1024 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 421:
        return "Misdirected Request";
    case 422:
        return "Unprocessable Entity";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        break;
    }
    return status < 400 ? "OK" : "Error";
}

QString sizeText(qsizetype bytes) {
    constexpr qsizetype kMiB = 1024 * 1024;
    return bytes % kMiB == 0 ? u"%1 MiB"_s.arg(bytes / kMiB) : u"%1 KiB"_s.arg(bytes / 1024);
}

ApiRequest requestOf(HttpHead&& head, QByteArray&& body) {
    ApiRequest request;
    request.method = QString::fromLatin1(head.method);
    const qsizetype query = head.target.indexOf('?');
    request.path = QString::fromUtf8(
        QByteArray::fromPercentEncoding(query < 0 ? head.target : head.target.first(query)));
    if (query >= 0)
        request.query = head.target.sliced(query + 1);
    request.body = std::move(body);
    request.headers = std::move(head.headers);
    return request;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, Database& database,
                               const HttpServer::Options& options, const HttpServer::Screen& screen,
                               const HttpServer::Dispatch& dispatch, CountedAs counted,
                               QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_database(database)
    , m_options(options)
    , m_screen(screen)
    , m_dispatch(dispatch)
    , m_parser(options.maxHeadBytes)
    , m_gone(std::make_shared<std::atomic<bool>>(false))
    , m_counted(std::move(counted)) {
    // The first request (and a TLS handshake before it) has the head's time.
    setDeadline(m_options.headerTimeoutMs);
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kSocketBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readSocket);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            close();
    });
}

HttpConnection::~HttpConnection() {
    m_gone->store(true);
    if (m_counted.limits)
        m_counted.limits->release(m_counted.client);
}

qint64 HttpConnection::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HttpConnection::setDeadline(int milliseconds) {
    m_deadline = now() + qMax(1, milliseconds);
}

void HttpConnection::expireIfLate(qint64 time) {
    if (m_deadline == 0 || time < m_deadline)
        return;
    m_deadline = 0;
    const auto* ssl = qobject_cast<QSslSocket*>(m_socket);
    // Nothing of a request has come, its answer has already gone (a body
    // being dropped), or there is no TLS session to answer in: no answer.
    const bool quietly = m_phase == Phase::Closing || m_phase == Phase::Discard ||
                         (m_phase == Phase::Head && m_buffer.isEmpty()) ||
                         (ssl && !ssl->isEncrypted());
    if (quietly) {
        m_socket->abort();
        close();
        return;
    }
    if (m_phase == Phase::Waiting)
        return;
    write(ApiReply::error(408, u"timeout"_s, u"The request took too long to arrive"_s), false);
}

void HttpConnection::drain() {
    m_draining = true;
    if (m_phase != Phase::Head)
        return; // closes after the answer it is on
    // A request whose bytes have already arrived is in flight too.
    if (m_buffer.isEmpty())
        m_socket->waitForReadyRead(0);
    if (m_phase == Phase::Head && m_buffer.isEmpty()) {
        m_socket->abort();
        close();
    }
}

void HttpConnection::readSocket() {
    if (m_phase == Phase::Waiting || m_phase == Phase::Closing)
        return; // read again once the answer is out
    if (m_idle) {
        m_idle = false;
        setDeadline(m_options.headerTimeoutMs);
    }
    m_buffer += m_socket->readAll();
    process();
    if (m_phase == Phase::Body)
        acknowledgeAtOnce();
}

// A client that writes a body in pieces with Nagle's algorithm on (Qt's own
// network access does, in pieces of 16 KiB) holds each piece back until the
// last one is acknowledged, and the kernel delays that acknowledgement by
// up to 40 ms. While a body is still arriving it is acknowledged at once.
void HttpConnection::acknowledgeAtOnce() {
#ifdef TCP_QUICKACK
    const int on = 1;
    ::setsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void HttpConnection::process() {
    if (m_processing)
        return;
    m_processing = true;
    while (true) {
        if (m_phase == Phase::Head) {
            if (m_buffer.isEmpty())
                break;
            const HttpRequestParser::State state = m_parser.parseHead(m_buffer);
            if (state == HttpRequestParser::State::NeedMore)
                break;
            if (state == HttpRequestParser::State::Failed) {
                const HttpRequestParser::Failure& f = m_parser.failure();
                write(ApiReply::error(f.status, u"bad_request"_s, QString::fromLatin1(f.message)),
                      false);
                break;
            }
            m_head = m_parser.head();
            m_buffer.remove(0, m_parser.headBytes());
            m_keepAlive = m_head.keepAlive && !m_draining;
            m_remaining = m_head.contentLength;
            setDeadline(m_options.bodyTimeoutMs);
            std::optional<ApiReply> refusal;
            const bool tooLarge = m_head.contentLength > m_options.maxBodyBytes;
            if (tooLarge)
                refusal = ApiReply::error(
                    413, u"payload_too_large"_s,
                    u"Request bodies are limited to %1"_s.arg(sizeText(m_options.maxBodyBytes)));
            else if (m_screen)
                refusal = m_screen(m_head);
            if (refusal) {
                // The body is never kept. One within the limit is read and
                // dropped so that the connection can go on. After a larger
                // one's refusal the connection only lingers: a client that
                // sent its body before reading sees the answer instead of a
                // reset, and the rest of the body is never read.
                if (tooLarge) {
                    writeAndLinger(*refusal);
                    continue;
                }
                write(*refusal, m_keepAlive);
                if (!m_keepAlive)
                    break;
                m_phase = Phase::Discard;
                continue;
            }
            m_phase = Phase::Body;
            continue;
        }
        if (m_phase == Phase::Discard) {
            const qint64 dropped = qMin<qint64>(m_remaining, m_buffer.size());
            m_buffer.remove(0, dropped);
            m_remaining -= dropped;
            if (m_remaining > 0)
                break;
            if (m_lingering) {
                m_socket->abort();
                close();
                break;
            }
            m_phase = Phase::Head;
            betweenRequests();
            continue;
        }
        if (m_phase == Phase::Body) {
            if (m_buffer.size() < m_remaining)
                break;
            QByteArray body = m_buffer.first(m_remaining);
            m_buffer.remove(0, m_remaining);
            m_phase = Phase::Waiting;
            m_deadline = 0;
            const quint64 number = ++m_request;
            // The hub lives as long as the request thread, longer than any
            // worker that may still answer.
            QObject* hub = parent();
            QPointer<HttpConnection> self(this);
            Respond respond = [hub, self, number](ApiReply reply) {
                if (QThread::currentThread() == hub->thread()) {
                    if (self && self->m_request == number)
                        self->deliver(reply);
                    return;
                }
                // Back to the connection's own thread; dropped if it has gone.
                QMetaObject::invokeMethod(
                    hub,
                    [self, number, reply = std::move(reply)] {
                        if (self && self->m_request == number)
                            self->deliver(reply);
                    },
                    Qt::QueuedConnection);
            };
            m_dispatch(requestOf(std::move(m_head), std::move(body)), m_database,
                       std::move(respond), m_gone);
            if (m_phase == Phase::Waiting)
                break;
            continue;
        }
        break; // Waiting or Closing
    }
    m_processing = false;
}

void HttpConnection::deliver(const ApiReply& reply) {
    if (m_phase != Phase::Waiting)
        return;
    write(reply, m_keepAlive && !m_draining);
    if (m_phase == Phase::Closing)
        return;
    m_phase = Phase::Head;
    // Requests that arrived meanwhile are still in the socket.
    m_buffer += m_socket->readAll();
    betweenRequests();
    process();
}

void HttpConnection::betweenRequests() {
    m_idle = m_buffer.isEmpty();
    setDeadline(m_idle ? m_options.idleTimeoutMs : m_options.headerTimeoutMs);
}

void HttpConnection::write(const ApiReply& reply, bool keepAlive, bool thenClose) {
    QByteArray head;
    head.reserve(160);
    head += "HTTP/1.1 ";
    head += QByteArray::number(reply.status);
    head += ' ';
    head += reasonPhrase(reply.status);
    head += "\r\nContent-Type: application/json\r\nContent-Length: ";
    head += QByteArray::number(reply.body.size());
    if (!reply.allow.isEmpty())
        head += "\r\nAllow: " + reply.allow;
    if (!keepAlive)
        head += "\r\nConnection: close";
    head += "\r\n\r\n";
    if (reply.body.size() < 16 * 1024) {
        head += reply.body;
        m_socket->write(head);
    } else {
        m_socket->write(head);
        m_socket->write(reply.body);
    }
    m_socket->flush();
    if (!keepAlive && thenClose) {
        m_phase = Phase::Closing;
        setDeadline(kClosingGraceMs);
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::writeAndLinger(const ApiReply& reply) {
    write(reply, false, false);
    m_lingering = true;
    m_phase = Phase::Discard;
    m_remaining = qMin<qint64>(m_remaining, kLingerBytes);
    setDeadline(kClosingGraceMs);
    // The answer, then the end of what the service sends; what the client
    // still sends is dropped until it stops, the linger's bytes run out, or
    // its time does.
    if (!qobject_cast<QSslSocket*>(m_socket) && m_socket->bytesToWrite() == 0)
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

void HttpConnection::close() {
    if (m_gone->exchange(true))
        return;
    m_phase = Phase::Closing;
    Q_EMIT closed();
    deleteLater();
}

} // namespace kitabora
