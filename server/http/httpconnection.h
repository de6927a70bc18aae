#pragma once

#include "server/http/httpserver.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTcpSocket;

namespace kitabora {

class ConnectionLimits;

// One client connection on a request thread: reads its requests one after
// another, has each answered, and writes the answers back in order. A
// second request sent before the first is answered waits in the buffer.
// Each phase but the answering has a deadline (see HttpServer::Options),
// which the request thread checks with expireIfLate().
class HttpConnection final : public QObject {
    Q_OBJECT

public:
    // Where the connection is counted; released when it closes.
    struct CountedAs {
        ConnectionLimits* limits = nullptr;
        QByteArray client;
    };

    HttpConnection(QTcpSocket* socket, Database& database, const HttpServer::Options& options,
                   const HttpServer::Screen& screen, const HttpServer::Dispatch& dispatch,
                   CountedAs counted, QObject* parent = nullptr);
    ~HttpConnection() override;

    // The answer to the request in flight (on this connection's thread).
    void deliver(const ApiReply& reply);
    // Milliseconds on the steady clock that deadlines are set on.
    static qint64 now();
    // Answers 408 (or just closes an idle or closing connection) once the
    // current phase has run out of time.
    void expireIfLate(qint64 now);
    // The service is stopping: an idle connection closes now, a busy one
    // after the answer it is on.
    void drain();

Q_SIGNALS:
    void closed();

private:
    enum class Phase { Head, Body, Discard, Waiting, Closing };

    void readSocket();
    void acknowledgeAtOnce();
    void process();
    void respondNow(const ApiReply& reply, bool keepAlive);
    // Without keepAlive the answer says so and, with thenClose, the
    // connection closes once it is out.
    void write(const ApiReply& reply, bool keepAlive, bool thenClose = true);
    void writeAndLinger(const ApiReply& reply);
    void close();
    void setDeadline(int milliseconds);
    void betweenRequests();

    QTcpSocket* m_socket;
    Database& m_database;
    const HttpServer::Options& m_options;
    const HttpServer::Screen& m_screen;
    const HttpServer::Dispatch& m_dispatch;
    HttpRequestParser m_parser;
    QByteArray m_buffer;
    Phase m_phase = Phase::Head;
    HttpHead m_head;
    qint64 m_remaining = 0; // body bytes still to read or drop
    bool m_keepAlive = true;
    bool m_processing = false;
    bool m_idle = false;      // between requests, nothing of the next one read
    bool m_draining = false;  // no request after the one in flight
    bool m_lingering = false; // refused, dropping what still comes, then closing
    qint64 m_deadline = 0;    // on now()'s clock; 0 while a request is answered
    std::shared_ptr<std::atomic<bool>> m_gone;
    CountedAs m_counted;
    quint64 m_request = 0; // the number of the request in flight
};

} // namespace kitabora
