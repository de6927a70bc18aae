/*
 * Listens on a loopback port from construction on and handles one request per connection. The path
 * runs from serve, which collects bytes until a request is whole, to answer, which records it,
 * replies with JSON and closes the connection. Unfinished input is kept for each socket in
 * m_pending. Everything happens in the event loop of the owning thread, so a test has to let
 * events run before it looks at requests().
 */
#pragma once

// A stand-in for the school service that knows only "who am I": it answers
// GET /api/session for the acting user from the demonstration directory and
// 404 to everything else (a failed bootstrap leaves the stores as they are).
// Every request is recorded, so tests can see what the client sent.

#include "core/access/users.h"
#include "core/store/stores.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace kitabora::test {

class FakeSessionService : public QObject {
public:
    FakeSessionService()
    {
        // Port 0 lets the system pick a free port, so test programs can run side by side;
        // baseUrl() reads the chosen number back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    // Requests stand in the order in which they were completed. The list is returned by reference
    // and grows as more arrive.
    const QList<Request>& requests() const { return m_requests; }

    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    void serve(QTcpSocket* socket)
    {
        // The socket deletes itself once the connection is gone.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // TCP may deliver a request in several pieces, so each piece is added to what came
            // before and the whole is examined again.
            m_pending[socket] += socket->readAll();
            const QByteArray request = m_pending.value(socket);
            const qsizetype headerEnd = request.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            // A request without a Content-Length header keeps the 0 and is complete once its
            // headers are.
            qsizetype length = 0;
            for (const QByteArray& line : request.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            // The 4 is the blank line that ends the headers. With headerEnd at 120 and a body of
            // 30 bytes, the request is whole from 154 bytes on.
            if (request.size() < headerEnd + 4 + length)
                return;
            m_pending.remove(socket);
            answer(socket, request);
        });
    }

    void answer(QTcpSocket* socket, const QByteArray& request)
    {
        const QList<QByteArray> lines = request.split('\n');
        // value() gives an empty array where a part is absent, so a malformed first line leads to
        // the 404 and not to an index error.
        const QByteArray path = lines.value(0).split(' ').value(1);
        m_requests.append({lines.value(0).split(' ').value(0), path,
                           request.mid(request.indexOf("\r\n\r\n") + 4)});
        QByteArray userId;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("x-kitabora-user:"))
                userId = line.mid(line.indexOf(':') + 1).trimmed();

        QJsonObject body;
        QByteArray status = "404 Not Found";
        for (const AppUser& user : m_stores.users.users) {
            // Path and user must both match; otherwise body stays empty and the 404 below is sent.
            if (path != "/api/session" || user.id.toUtf8() != userId)
                continue;
            const std::optional<School> school = schoolById(m_stores, user.schoolId);
            body = QJsonObject{{QStringLiteral("user"), toJson(user)},
                               {QStringLiteral("school"), toJson(*school)},
                               {QStringLiteral("settings"), toJson(schoolSettings(m_stores, user.schoolId))}};
            status = "200 OK";
        }
        if (body.isEmpty())
            body = QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("not_found")},
                                                                      {QStringLiteral("message"), QStringLiteral("Not found")}}}};
        const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json);
        // Closes only after the bytes written above have been sent, as disconnectFromHost waits
        // for pending data.
        socket->disconnectFromHost();
    }

    Stores m_stores = Stores::demonstration();
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<Request> m_requests;
};

} // namespace kitabora::test
