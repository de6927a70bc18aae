#pragma once

#include "core/communication/announcements.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace kitabora {

struct Stores;

// Who a composed message is addressed to: the label logged and the number of
// students counted (one per student, not per guardian).
struct AudienceSummary {
    QString label;
    int count = 0;

    friend bool operator==(const AudienceSummary&, const AudienceSummary&) = default;
};

inline constexpr int kPreviewLength = 64;

QList<Announcement> announcementsFor(const Stores& stores, const QString& schoolId);
// Store order: entries made here first, newest first.
QList<MessageLogEntry> messageLogFor(const Stores& stores, const QString& schoolId);

// The text when it has at most 64 UTF-16 units, else its first 61 and "…";
// a cut that would split a surrogate pair keeps the pair out whole.
QString previewOf(const QString& text);

// Keys: "all-parents", "all-staff", "balances", "class:" + class name.
// Nothing for any other key.
std::optional<AudienceSummary> audienceFor(const Stores& stores, const QString& schoolId,
                                           const QString& audienceKey);

// Logs an e-mail or WhatsApp message as sent; nothing leaves the process.
// Nothing for a blank body, an unknown audience key or a channel other than
// "Email", "WhatsApp" or "SMS".
std::optional<MessageLogEntry> composeMessage(Stores& stores, const QString& schoolId,
                                              const QString& channel, const QString& audienceKey,
                                              const QString& body, const QString& sentBy);

// The log line of an SMS send; the rendering is cut, not trimmed. "sent"
// unless the gateway took none of the messages.
MessageLogEntry logSmsCampaign(Stores& stores, const QString& schoolId, const QString& groupLabel,
                               int recipients, const QString& firstRendered, const QString& sentBy,
                               const QString& status = QStringLiteral("sent"));

// Log ids made here are "msg-new-" + number. The next number follows the
// highest one already logged (any school, or messageNumbersUsed), and is 101
// on a log without any, so that ids stay unique across restarts of whoever
// allocates them.
qint64 nextMessageNumber(const Stores& stores);
std::optional<qint64> messageNumberOf(QStringView id);
QString messageIdFor(qint64 number);

} // namespace kitabora
