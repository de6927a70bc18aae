/*
 * Accepts form posts on a local port, records each one and answers with JSON that reports on every
 * recipient, or with a plain 401. A test sets the mode, points the gateway at url() and afterwards
 * reads requests(). The socket work runs on the fake's own thread, while the mode and the recorded
 * requests are shared with the test's thread under one mutex. Each connection carries one request
 * and is closed after its answer.
 */
#pragma once

// A stand-in for a bulk-SMS HTTP API on 127.0.0.1, answering on its own
// thread: the service's gateway waits for its answer without an event loop,
// so the fake must not need the test's thread to answer.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

namespace kitabora::testing {

struct FakeSmsRequest {
    QByteArray path;
    QByteArray apiKey;
    QUrlQuery form;
};

class FakeBulkSms {
public:
    enum class Mode {
        Accept,       // every number "Success", 101
        RejectNumber, // numbers in `rejected` "InvalidPhoneNumber", 403; the rest accepted
        Refuse,       // HTTP 401 with a short text
    };

    // Returns only when the server is listening, so url() has its port from the start. The port is
    // written here once and never again, which is why url() reads it without the mutex.
    FakeBulkSms() {
        m_thread.start();
        // Functions invoked on this object now run on m_thread, so the server made there belongs
        // to that thread and gets its events from it.
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, m_server,
                                 [this] { serveNext(); });
                // Port 0 lets the system pick a free one, so fakes in parallel tests do not
                // collide.
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    // The server is deleted on its own thread while that thread's event loop still runs, and its
    // remaining sockets go with it as its children. Only then is the thread stopped and awaited,
    // since destroying a running QThread aborts the program. Must not be called from m_thread
    // itself: the blocking call would wait for itself.
    ~FakeBulkSms() {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/version1/messaging").arg(m_port));
    }

    // Applies from the next answer on. Leaving out `rejected` empties the earlier list.
    void setMode(Mode mode, QStringList rejected = {}) {
        QMutexLocker lock(&m_mutex);
        m_mode = mode;
        m_rejected = std::move(rejected);
    }

    QList<FakeSmsRequest> requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    void serveNext() {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            // A request can arrive in pieces; the buffer is held by the handler and so lasts from
            // one piece to the next.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // Until the blank line has arrived the headers are incomplete, and the handler
                // waits for more data.
                const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
                qsizetype length = 0;
                FakeSmsRequest request;
                request.path = lines.first().split(' ').value(1);
                for (const QByteArray& line : lines) {
                    const qsizetype colon = line.indexOf(':');
                    // Header names are case-insensitive, and splitting at '\n' leaves a '\r' at
                    // the line ends that trimmed() removes from the values.
                    const QByteArray name = line.left(colon).trimmed().toLower();
                    if (name == "content-length")
                        length = line.mid(colon + 1).trimmed().toLongLong();
                    if (name == "apikey")
                        request.apiKey = line.mid(colon + 1).trimmed();
                }
                // The 4 is the blank line's "\r\n\r\n". With headers of 180 bytes and a body of
                // 40, nothing is answered before 224 bytes are in.
                if (buffer->size() < headEnd + 4 + length)
                    return;
                QByteArray form = buffer->mid(headEnd + 4, length);
                // Forms write a space as '+', which QUrlQuery does not undo. A real plus arrives
                // as %2B and is decoded only later, so it survives this step.
                form.replace('+', ' ');
                request.form = QUrlQuery(QString::fromUtf8(form));
                socket->write(answer(request));
                // Closes only after the pending answer has been written out.
                socket->disconnectFromHost();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            });
        }
    }

    // The request is recorded before the mode is looked at, so refused ones also appear in
    // requests(). The lock is held to the end because the mode, the rejected list and the counter
    // are all used here.
    QByteArray answer(const FakeSmsRequest& request) {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        // Content-Length is written by hand and has to equal the 21 bytes of the text.
        if (m_mode == Mode::Refuse)
            return "HTTP/1.1 401 Unauthorized\r\nContent-Length: 21\r\nConnection: close\r\n\r\n"
                   "The supplied key is w";
        QJsonArray recipients;
        int accepted = 0;
        // Full decoding turns %2B into '+' and %2C into ',' before the split, so the numbers
        // compare equal to those in m_rejected.
        for (const QString& number :
             request.form.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded)
                 .split(u',', Qt::SkipEmptyParts)) {
            const bool reject = m_mode == Mode::RejectNumber && m_rejected.contains(number);
            QJsonObject r{{QStringLiteral("number"), number}};
            if (reject) {
                r.insert(QStringLiteral("status"), QStringLiteral("InvalidPhoneNumber"));
                r.insert(QStringLiteral("statusCode"), 403);
                r.insert(QStringLiteral("messageId"), QStringLiteral("None"));
                r.insert(QStringLiteral("cost"), QStringLiteral("0"));
            } else {
                r.insert(QStringLiteral("status"), QStringLiteral("Success"));
                r.insert(QStringLiteral("statusCode"), 101);
                // Numbered across all requests and padded to four digits: the first accepted
                // number gets ATPid_fake0001. Rejected numbers use up no id.
                r.insert(QStringLiteral("messageId"),
                         QStringLiteral("ATPid_fake%1").arg(++m_issued, 4, 10, QLatin1Char('0')));
                r.insert(QStringLiteral("cost"), QStringLiteral("KES 0.8000"));
                ++accepted;
            }
            recipients.append(r);
        }
        // With three numbers of which one is rejected the message reads "Sent to 2/3".
        const QByteArray body =
            QJsonDocument(
                QJsonObject{
                    {QStringLiteral("SMSMessageData"),
                     QJsonObject{
                         {QStringLiteral("Message"),
                          QStringLiteral("Sent to %1/%2").arg(accepted).arg(recipients.size())},
                         {QStringLiteral("Recipients"), recipients}}}})
                .toJson(QJsonDocument::Compact);
        // Rejected numbers do not change the HTTP status: it stays 201, and the caller must read
        // each recipient's own status.
        return "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    QThread m_thread;
    QObject m_context;              // lives on m_thread: what is invoked there
    QTcpServer* m_server = nullptr; // made, used and deleted on m_thread
    quint16 m_port = 0;
    // Guards the four members below it; mutable so that the const requests() can lock it.
    mutable QMutex m_mutex;
    Mode m_mode = Mode::Accept;
    QStringList m_rejected;
    QList<FakeSmsRequest> m_requests;
    int m_issued = 0;
};

} // namespace kitabora::testing
