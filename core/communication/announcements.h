#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kitabora {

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
};

Announcement announcementFromJson(const QJsonObject& o);
MessageLogEntry messageLogEntryFromJson(const QJsonObject& o);
QJsonObject toJson(const Announcement& r);
QJsonObject toJson(const MessageLogEntry& r);

} // namespace kitabora
