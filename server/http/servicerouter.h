#pragma once

#include "core/access/users.h"
#include "server/http/apimessage.h"

#include <functional>

namespace kitabora {

// One segment of a request path, percent-decoded; a negative index counts
// from the end (-1 is the last segment).
QString pathSegment(const QString& path, int index);

// Endpoints by path and method; a path segment written "{name}" matches any
// one segment. Every endpoint runs for an identified user.
class ServiceRouter {
public:
    using Handler = std::function<ApiReply(const ApiRequest&, const AppUser&)>;

    void add(const QString& method, const QString& path, Handler handler);
    // The endpoint's answer, or the 404 / 405 envelope.
    ApiReply dispatch(const ApiRequest& request, const AppUser& user) const;

private:
    struct Route {
        QString method;
        QString path;
        Handler handler;
    };
    QList<Route> m_routes;
};

} // namespace kitabora
