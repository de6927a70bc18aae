#include "server/http/servicerouter.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A route's path matches segment by segment; a "{name}" segment matches any
// one non-empty segment (read by the handler with pathSegment).
bool matches(QStringView pattern, QStringView path) {
    if (!pattern.contains(u'{'))
        return pattern == path;
    const QList<QStringView> want = pattern.split(u'/');
    const QList<QStringView> have = path.split(u'/');
    if (want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(u'{') && want[i].endsWith(u'}')) {
            if (have[i].isEmpty())
                return false;
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

QString pathSegment(const QString& path, int index) {
    const QStringList segments = path.split(u'/');
    const qsizetype at = index < 0 ? segments.size() + index : index;
    if (at < 0 || at >= segments.size())
        return {};
    return QUrl::fromPercentEncoding(segments[at].toUtf8());
}

void ServiceRouter::add(const QString& method, const QString& path, Handler handler, Runs runs,
                        Effect effect) {
    m_routes.append({method, path, std::move(handler), runs, effect});
}

const ServiceRouter::Route* ServiceRouter::find(const QString& method, const QString& path) const {
    for (const Route& route : m_routes) {
        if (route.method == method && matches(route.path, path))
            return &route;
    }
    return nullptr;
}

ApiReply ServiceRouter::refuse(const ApiRequest& request) const {
    QStringList allowed;
    for (const Route& route : m_routes) {
        if (matches(route.path, request.path))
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
