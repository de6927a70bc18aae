#include "server/http/httpserver.h"

#include "server/http/connectionlimits.h"
#include "server/http/httpconnection.h"
#include "server/storage/database.h"

#include <QSemaphore>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The peer's address as raw bytes (no port): the key connections are
// counted under.
QByteArray clientOf(qintptr descriptor) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        return QByteArray(reinterpret_cast<const char*>(&v4->sin_addr), sizeof v4->sin_addr);
    }
    if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        return QByteArray(reinterpret_cast<const char*>(&v6->sin6_addr), sizeof v6->sin6_addr);
    }
    return {};
}

// How often each request thread looks for requests that have run out of
// time: a fraction of the shortest limit, so that none overruns by much.
int sweepInterval(const HttpServer::Options& options) {
    const int shortest =
        qMin(options.headerTimeoutMs, qMin(options.bodyTimeoutMs, options.idleTimeoutMs));
    return qBound(10, shortest / 4, 1000);
}

} // namespace

// A request thread: its own event loop, database connection and the
// connections handed to it.
class IoThread final : public QThread {
public:
    IoThread(const Database& origin, const HttpServer::Options& options,
             const HttpServer::Screen& screen, const HttpServer::Dispatch& dispatch,
             ConnectionLimits& limits)
        : m_origin(origin)
        , m_options(options)
        , m_screen(screen)
        , m_dispatch(dispatch)
        , m_limits(limits) {}

    ~IoThread() override {
        quit();
        wait();
    }

    bool startAndOpen(QString* error) {
        start();
        m_ready.acquire();
        if (!m_hub.load()) {
            *error = m_error;
            wait();
            return false;
        }
        return true;
    }

    // Takes a freshly accepted socket; closed at once if the thread has stopped.
    void adopt(qintptr descriptor, const QByteArray& client) {
        QObject* hub = m_hub.load();
        const bool queued =
            hub && QMetaObject::invokeMethod(
                       hub, [this, descriptor, client] { open(descriptor, client); },
                       Qt::QueuedConnection);
        if (!queued) {
            ::close(int(descriptor));
            m_limits.release(client);
        }
    }

    void drain() {
        if (QObject* hub = m_hub.load()) {
            QMetaObject::invokeMethod(
                hub,
                [hub] {
                    for (HttpConnection* connection :
                         hub->findChildren<HttpConnection*>(QString(), Qt::FindDirectChildrenOnly))
                        connection->drain();
                },
                Qt::QueuedConnection);
        }
    }

protected:
    void run() override {
        std::unique_ptr<Database> database = m_origin.peer(&m_error);
        if (!database) {
            m_ready.release();
            return;
        }
        m_database = database.get();
        QObject hub;
        QTimer sweep;
        sweep.setInterval(sweepInterval(m_options));
        QObject::connect(&sweep, &QTimer::timeout, &hub, [&hub] {
            const qint64 now = HttpConnection::now();
            for (HttpConnection* connection :
                 hub.findChildren<HttpConnection*>(QString(), Qt::FindDirectChildrenOnly))
                connection->expireIfLate(now);
        });
        sweep.start();
        m_hub = &hub;
        m_ready.release();
        exec();
        // Connections (children of the hub) close before the database goes.
        m_hub = nullptr;
        qDeleteAll(hub.children());
    }

private:
    void open(qintptr descriptor, const QByteArray& client) {
        QTcpSocket* socket = m_options.tls ? new QSslSocket : new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            m_limits.release(client);
            return;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
            ssl->setSslConfiguration(*m_options.tls);
            ssl->startServerEncryption();
        }
        new HttpConnection(socket, *m_database, m_options, m_screen, m_dispatch,
                           {&m_limits, client}, m_hub.load());
    }

    const Database& m_origin;
    const HttpServer::Options& m_options;
    const HttpServer::Screen& m_screen;
    const HttpServer::Dispatch& m_dispatch;
    ConnectionLimits& m_limits;
    QSemaphore m_ready;
    QString m_error;
    Database* m_database = nullptr;
    std::atomic<QObject*> m_hub = nullptr;
};

HttpServer::HttpServer(const Database& origin, Options options, Screen screen, Dispatch dispatch,
                       QObject* parent)
    : QTcpServer(parent)
    , m_origin(origin)
    , m_options(std::move(options))
    , m_screen(std::move(screen))
    , m_dispatch(std::move(dispatch))
    , m_limits(std::make_unique<ConnectionLimits>(m_options.maxConnections,
                                                  m_options.maxConnectionsPerClient)) {
    // Out of file descriptors, accepting fails at once every time the
    // listening socket is looked at: pause instead of spinning, and try again
    // once some connections may have closed.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        pauseAccepting();
        QTimer::singleShot(100, this, [this] {
            if (isListening())
                resumeAccepting();
        });
    });
}

HttpServer::~HttpServer() {
    close();
    stopThreads();
}

bool HttpServer::startThreads(QString* error) {
    for (int i = 0; i < qMax(1, m_options.requestThreads); ++i) {
        auto thread =
            std::make_unique<IoThread>(m_origin, m_options, m_screen, m_dispatch, *m_limits);
        thread->setObjectName(u"kitabora-request-%1"_s.arg(i + 1));
        if (!thread->startAndOpen(error)) {
            stopThreads();
            return false;
        }
        m_threads.push_back(std::move(thread));
    }
    return true;
}

void HttpServer::stopThreads() {
    m_threads.clear();
}

bool HttpServer::drain(QDeadlineTimer deadline) {
    close();
    for (const std::unique_ptr<IoThread>& thread : m_threads)
        thread->drain();
    return m_limits->waitForNone(deadline);
}

int HttpServer::openConnections() const {
    return m_limits->open();
}

void HttpServer::incomingConnection(qintptr descriptor) {
    if (m_threads.empty()) {
        ::close(int(descriptor));
        return;
    }
    const QByteArray client = clientOf(descriptor);
    const ConnectionLimits::Verdict verdict = m_limits->admit(client);
    if (verdict != ConnectionLimits::Verdict::Admitted) {
        // Told why in plain HTTP, without reading what the client sent; over
        // TLS there is no handshake to spare, and the connection just closes.
        if (!m_options.tls) {
            const QByteArray message = verdict == ConnectionLimits::Verdict::TooManyFromClient
                                           ? "Too many open connections from this computer"
                                           : "The service is at its limit of open connections";
            const QByteArray body =
                R"({"error":{"code":"busy","message":")" + message + R"(; try again shortly"}})";
            const QByteArray reply =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body;
            [[maybe_unused]] const ssize_t sent =
                ::send(int(descriptor), reply.constData(), size_t(reply.size()),
                       MSG_DONTWAIT | MSG_NOSIGNAL);
            ::shutdown(int(descriptor), SHUT_WR);
            // A request already here, left unread, would turn the close into
            // a reset that can overtake the answer: drop what is there.
            char sink[4096];
            for (int i = 0; i < 16 && ::recv(int(descriptor), sink, sizeof sink, MSG_DONTWAIT) > 0;
                 ++i) {
            }
        }
        ::close(int(descriptor));
        return;
    }
    // Connections go round the request threads in turn.
    IoThread& thread = *m_threads[m_nextThread++ % m_threads.size()];
    thread.adopt(descriptor, client);
}

} // namespace kitabora
