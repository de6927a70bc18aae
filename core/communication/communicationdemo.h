#pragma once

#include "core/communication/announcements.h"

#include <QList>

namespace kitabora {

struct Stores;

QList<Announcement> demonstrationAnnouncements();
QList<MessageLogEntry> demonstrationMessageLog();

// Fills the communication stores for the demonstration schools "sch-nhh" and
// "sch-mpa": announcements, the message log, the built-in SMS templates, the
// opening SMS credit, and the switch that builds their first three SMS
// campaigns on first use.
void addDemonstrationCommunication(Stores& stores);

// Builds the demonstration campaigns and renames their ids "demo-sms-1",
// "demo-smr-1-0" and "demo-ATXid_00000001", for a service that stores them
// as its own records: the numbers then stay free, and the first send the
// service makes is sms-1 with ATXid_00000001, as after any load.
void setDemonstrationCampaignsApart(Stores& stores);

} // namespace kitabora
