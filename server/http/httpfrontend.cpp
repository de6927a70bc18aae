/*
 * Lets Qt's HTTP server run the service's own handler: a request is copied into an ApiRequest, the
 * handler given at construction answers it, and the ApiReply goes out through Qt's responder
 * before handleRequest returns. The Qt version decides which signatures are compiled, but both
 * forms of handleRequest share answer() and write().
 */
#include "server/http/httpfrontend.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QtDebug>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A method without a case of its own becomes "OTHER", so the handler still gets a text it can
// refuse.
QString methodText(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return u"GET"_s;
    case QHttpServerRequest::Method::Post:
        return u"POST"_s;
    case QHttpServerRequest::Method::Put:
        return u"PUT"_s;
    case QHttpServerRequest::Method::Delete:
        return u"DELETE"_s;
    case QHttpServerRequest::Method::Patch:
        return u"PATCH"_s;
    case QHttpServerRequest::Method::Head:
        return u"HEAD"_s;
    case QHttpServerRequest::Method::Options:
        return u"OPTIONS"_s;
    default:
        break;
    }
    return u"OTHER"_s;
}

} // namespace

HttpFrontend::HttpFrontend(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler)) {}

ApiReply HttpFrontend::answer(const QHttpServerRequest& request) const {
    ApiRequest api;
    api.method = methodText(request.method());
    // The path is decoded, the query is not: "/a%20b" arrives as "/a b", but "q=a%26b" keeps its
    // "%26", so it can be split at "&" before decoding. A fully encoded query is plain ASCII, so
    // toLatin1() loses nothing.
    api.path = request.url().path();
    api.query = request.url().query(QUrl::FullyEncoded).toLatin1();
    api.body = request.body();
    api.headers = request.headers();
    // Nothing a request carries may take the service down.
    try {
        return m_handler(api);
    } catch (const std::exception& e) {
        // The exception's text goes to the log only; the client gets the fixed message below.
        qWarning().noquote() << u"Request failed:"_s << QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << u"Request failed"_s;
    }
    return ApiReply::error(500, u"internal"_s, u"The request could not be handled"_s);
}

void HttpFrontend::write(QHttpServerResponder& responder, const ApiReply& reply) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    const std::pair<QByteArray, QByteArray> contentType{"Content-Type", "application/json"};
    // The header is left out when there is nothing to list, since an empty Allow would mean that
    // the resource takes no method.
    if (reply.allow.isEmpty())
        responder.write(reply.body, {contentType}, status);
    else
        responder.write(reply.body, {contentType, {"Allow", reply.allow}}, status);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// Before Qt 6.5 the server passes the bare socket, so the responder is made here. Returning true
// tells Qt that the request is dealt with and keeps it from missingHandler.
bool HttpFrontend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    write(responder, answer(request));
    return true;
}

void HttpFrontend::missingHandler(const QHttpServerRequest&, QTcpSocket*) {
    // Never reached: handleRequest answers every request.
}
#else
bool HttpFrontend::handleRequest(const QHttpServerRequest& request,
                                 QHttpServerResponder& responder) {
    write(responder, answer(request));
    return true;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
void HttpFrontend::missingHandler(const QHttpServerRequest&, QHttpServerResponder&&)
#else
void HttpFrontend::missingHandler(const QHttpServerRequest&, QHttpServerResponder&)
#endif
{
    // Never reached: handleRequest answers every request.
}
#endif

} // namespace kitabora
