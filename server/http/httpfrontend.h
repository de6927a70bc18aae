#pragma once

#include "server/http/apimessage.h"

#include <QAbstractHttpServer>
#include <functional>

namespace kitabora {

// The HTTP side of the service: turns every request, whatever its path or
// method, into an ApiRequest and writes the ApiReply back, so that every
// answer (404 and 405 included) carries the JSON error envelope.
class HttpFrontend final : public QAbstractHttpServer {
    Q_OBJECT

public:
    using Handler = std::function<ApiReply(const ApiRequest&)>;

    explicit HttpFrontend(Handler handler, QObject* parent = nullptr);

protected:
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;
#else
    bool handleRequest(const QHttpServerRequest& request, QHttpServerResponder& responder) override;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    void missingHandler(const QHttpServerRequest& request,
                        QHttpServerResponder&& responder) override;
#else
    void missingHandler(const QHttpServerRequest& request,
                        QHttpServerResponder& responder) override;
#endif
#endif

private:
    ApiReply answer(const QHttpServerRequest& request) const;
    static void write(QHttpServerResponder& responder, const ApiReply& reply);

    Handler m_handler;
};

} // namespace kitabora
