#pragma once

#include "core/access/users.h"
#include "server/http/apimessage.h"

#include <functional>

namespace kitabora {

class Database;

// One segment of a request path, percent-decoded; a negative index counts
// from the end (-1 is the last segment).
QString pathSegment(const QString& path, int index);

// Endpoints by path and method; a path segment written "{name}" matches any
// one segment. Every endpoint runs for an identified user, with the database
// connection of the thread it runs on.
class ServiceRouter {
public:
    using Handler = std::function<ApiReply(const ApiRequest&, const AppUser&, Database&)>;

    // Where an endpoint runs. Heavy endpoints (a whole school's data, term
    // results, writes) run on a worker; an endpoint that answers in well
    // under a millisecond from a few indexed rows may run on the request
    // thread that read it, saving the trip to a worker and back.
    enum class Runs { OnWorker, OnRequestThread };
    // An endpoint that changes a school: once it answers 2xx, the answers
    // kept for the acting user's school are dropped.
    enum class Effect { Reads, ChangesSchool };

    struct Route {
        QString method;
        QString path;
        Handler handler;
        Runs runs = Runs::OnWorker;
        Effect effect = Effect::Reads;
    };

    void add(const QString& method, const QString& path, Handler handler,
             Runs runs = Runs::OnWorker, Effect effect = Effect::Reads);
    // The endpoint of that path and method, or nullptr.
    const Route* find(const QString& method, const QString& path) const;
    // The 404 or 405 envelope of a request that no endpoint takes.
    ApiReply refuse(const ApiRequest& request) const;

private:
    QList<Route> m_routes;
};

} // namespace kitabora
