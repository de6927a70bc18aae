#pragma once

// A stand-in for the school service, for tests that need answers the real
// service never gives: canned statuses and bodies, answers that arrive late
// or out of order, malformed responses, or no answer at all. It listens on a
// free loopback port, records every request it reads, and answers each one
// from, in turn: the handler (when set and it returns an answer), the answer
// set for the acting user and path, the answer set for the path, and the
// fallback (404 with the error envelope unless changed).
//
// Header-only and linked to Qt Network only, so client, server and
// end-to-end tests can all use it.

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kitabora::testing {

class FakeService : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path; // with the query string, as sent
        QByteArray requestLine;
        QList<std::pair<QByteArray, QByteArray>> headers; // names lower-cased, in order
        QByteArray body;
        QByteArray raw;

        QList<QByteArray> headerValues(const QByteArray& lowerName) const {
            QList<QByteArray> values;
            for (const auto& [name, value] : headers)
                if (name == lowerName)
                    values.append(value);
            return values;
        }
        QByteArray user() const { return headerValues("x-kitabora-user").value(0); }
    };

    struct Answer {
        int status = 200;
        QJsonValue body = QJsonObject(); // written as compact JSON
        int delayMs = 0;
        bool hang = false;     // read the request, then never answer
        QByteArray raw;        // when set, written as it is instead of status and body
        bool keepOpen = false; // after writing, neither close nor say more

        static Answer json(const QJsonValue& body, int status = 200) {
            return {status, body, 0, false, {}, false};
        }
        static Answer error(int status, const QString& code, const QString& message) {
            return json(QJsonObject{{QStringLiteral("error"),
                                     QJsonObject{{QStringLiteral("code"), code},
                                                 {QStringLiteral("message"), message}}}},
                        status);
        }
        static Answer never() { return {200, {}, 0, true, {}, false}; }
        static Answer rawResponse(QByteArray response) {
            return {200, {}, 0, false, std::move(response), false};
        }
        // The first part of an answer, and then silence on an open connection.
        static Answer stalled(QByteArray start) {
            return {200, {}, 0, false, std::move(start), true};
        }
        Answer after(int ms) const {
            Answer a = *this;
            a.delayMs = ms;
            return a;
        }
    };

    using Handler = std::function<std::optional<Answer>(const Request&)>;

    FakeService() {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }

    // Stops listening: the address stays, and connecting to it is refused.
    void stop() { m_server.close(); }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setFallback(Answer answer) { m_fallback = std::move(answer); }
    void answer(const QString& path, Answer answer) { m_byPath.insert(path, std::move(answer)); }
    void answer(const QString& user, const QString& path, Answer answer) {
        m_byUserAndPath.insert(user + QLatin1Char(' ') + path, std::move(answer));
    }

    const QList<Request>& requests() const { return m_requests; }
    const Request& lastRequest() const { return m_requests.last(); }
    // "<user> <path>" of every request, in arrival order.
    QStringList requestLog() const {
        QStringList out;
        for (const Request& r : m_requests)
            out.append(QString::fromUtf8(r.user() + ' ' + r.path));
        return out;
    }
    QList<Request> requestsTo(const QByteArray& pathPrefix) const {
        QList<Request> out;
        for (const Request& r : m_requests)
            if (r.path.startsWith(pathPrefix))
                out.append(r);
        return out;
    }
    int connections() const { return m_connections; }
    // Answers written so far (a hung or delayed request is not yet answered).
    int answered() const { return m_answered; }

    static QByteArray httpResponse(int status, const QByteArray& body,
                                   const QByteArray& contentType = "application/json") {
        return "HTTP/1.1 " + QByteArray::number(status) + " Fake\r\nContent-Type: " + contentType +
               "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void accept(QTcpSocket* socket) {
        ++m_connections;
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            while (std::optional<Request> request = takeRequest(*buffer))
                respond(socket, *request);
        });
    }

    // One complete request off the front of the buffer, or none yet.
    static std::optional<Request> takeRequest(QByteArray& buffer) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return std::nullopt;
        Request r;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        r.requestLine = lines.value(0).trimmed();
        r.method = r.requestLine.split(' ').value(0);
        r.path = r.requestLine.split(' ').value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            r.headers.append({name, value});
            if (name == "content-length")
                length = value.toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return std::nullopt;
        r.body = buffer.mid(headerEnd + 4, length);
        r.raw = buffer.left(headerEnd + 4 + length);
        buffer.remove(0, headerEnd + 4 + length);
        return r;
    }

    Answer answerFor(const Request& r) const {
        if (m_handler)
            if (std::optional<Answer> a = m_handler(r))
                return *a;
        const QString path = QString::fromUtf8(r.path);
        const auto byUser =
            m_byUserAndPath.constFind(QString::fromUtf8(r.user()) + QLatin1Char(' ') + path);
        if (byUser != m_byUserAndPath.cend())
            return *byUser;
        const auto byPath = m_byPath.constFind(path);
        return byPath != m_byPath.cend() ? *byPath : m_fallback;
    }

    void respond(QTcpSocket* socket, const Request& request) {
        m_requests.append(request);
        const Answer a = answerFor(request);
        if (a.hang)
            return;
        const QByteArray response =
            !a.raw.isEmpty()
                ? a.raw
                : httpResponse(
                      a.status,
                      a.body.isArray()
                          ? QJsonDocument(a.body.toArray()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(a.body.toObject()).toJson(QJsonDocument::Compact));
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(a.delayMs, this, [this, target, response, keepOpen = a.keepOpen] {
            if (!target)
                return;
            ++m_answered;
            target->write(response);
            if (!keepOpen)
                target->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    Handler m_handler;
    Answer m_fallback =
        Answer::error(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    QHash<QString, Answer> m_byPath;
    QHash<QString, Answer> m_byUserAndPath;
    QList<Request> m_requests;
    int m_connections = 0;
    int m_answered = 0;
};

} // namespace kitabora::testing
