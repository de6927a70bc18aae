/*
 * Converts activity items from and to JSON objects; both directions use the same six keys, so a
 * key must be changed in both.
 */
#include "core/analytics/activity.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

ActivityItem activityItemFromJson(const QJsonObject& o) {
    ActivityItem r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.actor = textOrEmpty(o[u"actor"]);
    r.action = textOrEmpty(o[u"action"]);
    r.module = textOrEmpty(o[u"module"]);
    r.time = textOrEmpty(o[u"time"]);
    return r;
}

// Each key is written even when its text is empty, so the object has the same shape for each item.
QJsonObject toJson(const ActivityItem& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"actor"_s, r.actor);
    o.insert(u"action"_s, r.action);
    o.insert(u"module"_s, r.module);
    o.insert(u"time"_s, r.time);
    return o;
}

} // namespace kitabora
