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

} // namespace kitabora
