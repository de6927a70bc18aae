#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>

namespace kitabora {

struct BootstrapStep;

struct Announcement {
    QString id;
    QString schoolId;
    QString title;
    QString body;
    QString audience; // a label only; it restricts nothing
    QString author;
    QString date;
    bool pinned = false;

    friend bool operator==(const Announcement&, const Announcement&) = default;
};

struct MessageLogEntry {
    QString id;
    QString schoolId;
    QString channel; // "SMS", "WhatsApp" or "Email"
    QString audience;
    int recipients = 0;
    QString preview;
    QString status;
    QString sentBy;
    QString date; // YYYY-MM-DD HH:MM

    friend bool operator==(const MessageLogEntry&, const MessageLogEntry&) = default;
};

struct AnnouncementStore {
    QList<Announcement> announcements;
    QList<MessageLogEntry> messageLog;
    // Log numbers run across schools: the service, which holds one school
    // at a time, sets the highest number its whole database has used.
    qint64 messageNumbersUsed = 0;
};

const RecordDescription<Announcement>& describe(Tag<Announcement>);
const RecordDescription<MessageLogEntry>& describe(Tag<MessageLogEntry>);

// Bootstrap step 20.
BootstrapStep announcementsStep();
BootstrapStep messageLogStep();

} // namespace kitabora
