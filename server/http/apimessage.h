#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace kitabora {

// A request as the endpoints see it, independent of the HTTP library.
struct ApiRequest {
    QString method;   // "GET", "POST", ...
    QString path;     // percent-decoded, without the query
    QByteArray query; // as sent, after "?"
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The first header of that name (names compare without case), or empty.
    QByteArray header(QByteArrayView name) const;
};

struct ApiReply {
    int status = 200;
    QByteArray body;  // JSON text
    QByteArray allow; // the Allow header of a 405 answer

    static ApiReply json(const QJsonObject& object, int status = 200);
    // JSON text made elsewhere (answers written straight from the rows).
    static ApiReply text(QByteArray jsonText, int status = 200) {
        return {status, std::move(jsonText), {}};
    }
    // The error envelope {"error": {"code", "message"}}.
    static ApiReply error(int status, const QString& code, const QString& message);
};

} // namespace kitabora
