#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>

namespace kitabora {

struct BootstrapStep;

// One line of the recent-activity feed; only ever loaded, never made here.
struct ActivityItem {
    QString id;
    QString schoolId;
    QString actor;
    QString action;
    QString module; // area label shown as a badge
    QString time;   // ready-made label such as "2 hours ago"; never parsed

    friend bool operator==(const ActivityItem&, const ActivityItem&) = default;
};

struct ActivityStore {
    QList<ActivityItem> items;
};

const RecordDescription<ActivityItem>& describe(Tag<ActivityItem>);

// Bootstrap step 26.
BootstrapStep activityStep();

} // namespace kitabora
