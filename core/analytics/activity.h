#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kitabora {

// One line of the recent-activity feed; only ever loaded, never made here.
struct ActivityItem {
    QString id;
    QString schoolId;
    QString actor;
    QString action;
    QString module; // area label shown as a badge
    QString time; // ready-made label such as "2 hours ago"; never parsed

    friend bool operator==(const ActivityItem&, const ActivityItem&) = default;
};

struct ActivityStore {
    QList<ActivityItem> items;
};

ActivityItem activityItemFromJson(const QJsonObject& o);
QJsonObject toJson(const ActivityItem& r);

} // namespace kitabora
