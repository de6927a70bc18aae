#pragma once

#include "server/http/apimessage.h"
#include "server/http/httprequestparser.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kitabora {

class ConnectionLimits;
class Database;
class IoThread;

// Set when the client of a request has gone: work for it may be dropped.
using GoneFlag = std::shared_ptr<const std::atomic<bool>>;
// Answers one request; may be called from any thread, exactly once.
using Respond = std::function<void(ApiReply)>;

// The service's HTTP/1.1 side. One thread accepts connections and hands
// each to one of a few request threads, which read requests, answer light
// ones on the spot and pass heavy ones on (see SchoolService); nothing on a
// request thread waits for another request. Each request thread has its own
// database connection for the requests it answers itself.
//
// Everything a request is judged on before its body is read (size, access
// key, Host) is decided from its head, so refusing a request never costs
// reading it. Connections are capped per client address and in total, and
// every request must arrive within its time limits: a flood of slow or
// half-sent requests costs a bounded number of sockets for a bounded time.
class HttpServer final : public QTcpServer {
    Q_OBJECT

public:
    struct Options {
        int requestThreads = 2;
        std::optional<QSslConfiguration> tls;
        qsizetype maxHeadBytes = 64 * 1024;
        // A larger body is refused from its Content-Length, unread. The body
        // of a request refused for another reason is read and dropped, so
        // that the connection can go on.
        qsizetype maxBodyBytes = 1024 * 1024;
        int maxConnections = 800;
        int maxConnectionsPerClient = 64;
        // From a request's first byte (or the connection's opening, the TLS
        // handshake included) to the end of its head; then to the end of its
        // body; and how long a kept-alive connection may sit idle.
        int headerTimeoutMs = 10000;
        int bodyTimeoutMs = 30000;
        int idleTimeoutMs = 120000;
    };
    // From the head alone: a refusal, or none to read the body and dispatch.
    using Screen = std::function<std::optional<ApiReply>(const HttpHead&)>;
    // A complete request, on the request thread that read it, with that
    // thread's database connection.
    using Dispatch = std::function<void(ApiRequest, Database&, Respond, GoneFlag)>;

    HttpServer(const Database& origin, Options options, Screen screen, Dispatch dispatch,
               QObject* parent = nullptr);
    ~HttpServer() override;

    // Opens a database connection on each request thread and starts them.
    bool startThreads(QString* error);
    // Closes every connection and ends the request threads.
    void stopThreads();
    // Stops listening, closes idle connections and lets the others finish
    // the request they are on; true when all have closed before the deadline.
    bool drain(QDeadlineTimer deadline);
    int openConnections() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    const Database& m_origin;
    Options m_options;
    Screen m_screen;
    Dispatch m_dispatch;
    std::unique_ptr<ConnectionLimits> m_limits;
    std::vector<std::unique_ptr<IoThread>> m_threads;
    std::size_t m_nextThread = 0;
};

} // namespace kitabora
