#pragma once

#include "server/http/httpserver.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTcpSocket;

namespace kitabora {

// One client connection on a request thread: reads its requests one after
// another, has each answered, and writes the answers back in order. A
// second request sent before the first is answered waits in the buffer.
class HttpConnection final : public QObject {
    Q_OBJECT

public:
    HttpConnection(QTcpSocket* socket, Database& database, const HttpServer::Options& options,
                   const HttpServer::Screen& screen, const HttpServer::Dispatch& dispatch,
                   QObject* parent = nullptr);
    ~HttpConnection() override;

    // The answer to the request in flight (on this connection's thread).
    void deliver(const ApiReply& reply);

Q_SIGNALS:
    void closed();

private:
    enum class Phase { Head, Body, Discard, Waiting, Closing };

    void readSocket();
    void process();
    void respondNow(const ApiReply& reply, bool keepAlive);
    void write(const ApiReply& reply, bool keepAlive);
    void close();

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
    std::shared_ptr<std::atomic<bool>> m_gone;
    quint64 m_request = 0; // the number of the request in flight
};

} // namespace kitabora
