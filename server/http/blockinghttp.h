#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace kitabora {

struct HttpPost {
    QUrl url; // http or https
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 30000; // for the whole exchange
};

struct HttpExchange {
    int status = 0; // 0 when no answer came
    QByteArray body;
    QString error; // why no answer came: the connection's error, or "timed out"

    bool answered() const { return status > 0; }
};

// Posts and waits for the whole answer on the calling thread, without an
// event loop: the service answers one request at a time per thread, and
// that thread must not take up other requests while it waits. HTTPS checks
// the peer's certificate as usual. Answers above 4 MiB are cut off as
// failed.
HttpExchange postAndWait(const HttpPost& post);

} // namespace kitabora
