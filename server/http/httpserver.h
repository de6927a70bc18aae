#pragma once

#include "server/http/apimessage.h"
#include "server/http/httprequestparser.h"

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kitabora {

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
// key, later connection limits and time limits) goes through screen(), so
// refusing a request never costs reading it.
class HttpServer final : public QTcpServer {
    Q_OBJECT

public:
    struct Options {
        int requestThreads = 2;
        std::optional<QSslConfiguration> tls;
        qsizetype maxHeadBytes = 64 * 1024;
        // Bodies of refused requests up to this size are read and dropped so
        // the connection can go on; a larger one closes it.
        qsizetype maxDiscardBytes = 8 * 1024 * 1024;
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

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    const Database& m_origin;
    Options m_options;
    Screen m_screen;
    Dispatch m_dispatch;
    std::vector<std::unique_ptr<IoThread>> m_threads;
    std::size_t m_nextThread = 0;
};

} // namespace kitabora
