#include "server/http/servicerouter.h"

using namespace Qt::StringLiterals;

namespace kitabora {

void ServiceRouter::add(const QString& method, const QString& path, Handler handler, Runs runs,
                        Effect effect) {
    m_routes.append({method, path, std::move(handler), runs, effect});
}

const ServiceRouter::Route* ServiceRouter::find(const QString& method, const QString& path) const {
    for (const Route& route : m_routes) {
        if (route.path == path && route.method == method)
            return &route;
    }
    return nullptr;
}

ApiReply ServiceRouter::refuse(const ApiRequest& request) const {
    QStringList allowed;
    for (const Route& route : m_routes) {
        if (route.path == request.path)
            allowed << route.method;
    }
    if (allowed.isEmpty())
        return ApiReply::error(404, u"not_found"_s,
                               u"No such endpoint: "_s + request.path.left(200));
    ApiReply reply = ApiReply::error(
        405, u"method_not_allowed"_s,
        u"%1 does not accept %2"_s.arg(request.path.left(200), request.method.left(20)));
    reply.allow = allowed.join(u", "_s).toLatin1();
    return reply;
}

} // namespace kitabora
