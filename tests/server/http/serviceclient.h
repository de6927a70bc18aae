/*
 * Sends one request to the service under test and returns its status, body and two headers as
 * plain values. get() and post() both go through send(), which names the acting user in a header
 * and waits in a nested event loop. That loop keeps the thread's other events running, so a
 * service living on the same thread can answer.
 */
#pragma once

// A blocking HTTP client for tests that talk to an in-process service: each
// call runs a local event loop until the answer arrives.

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <optional>

namespace kitabora::testing {

// A status of 0 means that no HTTP answer came, as when the connection failed or the wait ran out.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray allow;

    // A body that is not a JSON object gives an empty object, so the error readers below return
    // empty strings for it.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString errorCode() const {
        return json()
            .value(QStringLiteral("error"))
            .toObject()
            .value(QStringLiteral("code"))
            .toString();
    }
    QString errorMessage() const {
        return json()
            .value(QStringLiteral("error"))
            .toObject()
            .value(QStringLiteral("message"))
            .toString();
    }
};

class ServiceClient {
public:
    explicit ServiceClient(QUrl base)
        : m_base(std::move(base)) {}

    // Without a user the header is left out altogether, which is not the same as sending an empty
    // one. The extra headers are set afterwards, so they can replace it.
    HttpAnswer send(const QByteArray& method, const QString& path,
                    const std::optional<QString>& user, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QUrl url = m_base;
        // A query ("?assessmentId=…") travels as the URL's query.
        const qsizetype mark = path.indexOf(u'?');
        url.setPath(path.left(mark));
        if (mark >= 0)
            url.setQuery(path.mid(mark + 1));
        QNetworkRequest request(url);
        if (user)
            request.setRawHeader("X-Kitabora-User", user->toUtf8());
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        // Set after the caller's headers, so any request with a body goes out as JSON.
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
        QNetworkReply* reply = m_manager.sendCustomRequest(request, method, body);
        // Also the context of the timer, so a timeout still pending after a quick answer ends with
        // this loop.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A safety net against a hung test, not a measurement.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.contentType = reply->rawHeader("Content-Type");
        answer.allow = reply->rawHeader("Allow");
        // Everything needed has been copied out by now; the reply is freed once control is back in
        // an event loop.
        reply->deleteLater();
        return answer;
    }

    HttpAnswer get(const QString& path, const std::optional<QString>& user) {
        return send("GET", path, user);
    }

    HttpAnswer post(const QString& path, const std::optional<QString>& user,
                    const QJsonObject& body) {
        return send("POST", path, user, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

private:
    QUrl m_base;
    QNetworkAccessManager m_manager;
};

} // namespace kitabora::testing
