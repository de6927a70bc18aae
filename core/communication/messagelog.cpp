/*
 * Works out who a message goes to and keeps the log of messages. composeMessage checks the body,
 * channel and audience, while logSmsCampaign takes figures its caller has settled; both end in
 * logEntry, which numbers the entry and puts it at the head of the log. The log itself is the
 * source of the next number, together with messageNumbersUsed.
 */
#include "core/communication/messagelog.h"

#include "core/communication/numbering.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/records.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr QStringView kMessagePrefix = u"msg-new-";
constexpr qint64 kFirstMessageNumber = 101;

// The number is read from the log before the entry goes in, and the next call relies on finding it
// there; two numbers taken without logging in between would be equal.
MessageLogEntry logEntry(Stores& stores, const QString& schoolId, const QString& channel,
                         const QString& audience, int recipients, const QString& preview,
                         const QString& sentBy, const QString& status = u"sent"_s) {
    MessageLogEntry entry;
    entry.id = messageIdFor(nextMessageNumber(stores));
    entry.schoolId = schoolId;
    entry.channel = channel;
    entry.audience = audience;
    entry.recipients = recipients;
    entry.preview = preview;
    entry.status = status;
    entry.sentBy = sentBy;
    entry.date = kReferenceMoment;
    stores.announcements.messageLog.prepend(entry);
    return entry;
}

// The extra test is put only to students whose status is active; staff are counted in audienceFor
// without a status check.
int countActive(const Stores& stores, const QString& schoolId, auto&& also) {
    int n = 0;
    for (const Student& s : studentsOf(stores, schoolId))
        if (s.status == u"active" && also(s))
            ++n;
    return n;
}

} // namespace

QList<Announcement> announcementsFor(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.announcements.announcements, schoolId);
}

QList<MessageLogEntry> messageLogFor(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.announcements.messageLog, schoolId);
}

QString previewOf(const QString& text) {
    if (text.size() <= kPreviewLength)
        return text;
    // Of 70 units, 61 are kept and the ellipsis makes 62. If the 61st unit opens a surrogate pair,
    // 60 are kept, since half a pair is not valid text.
    qsizetype keep = kPreviewLength - 3;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + u'…';
}

std::optional<AudienceSummary> audienceFor(const Stores& stores, const QString& schoolId,
                                           const QString& audienceKey) {
    if (audienceKey == u"all-parents")
        return AudienceSummary{u"All parents"_s,
                               countActive(stores, schoolId, [](const Student&) { return true; })};
    if (audienceKey == u"all-staff")
        return AudienceSummary{u"All staff"_s, int(staffOf(stores, schoolId).size())};
    if (audienceKey == u"balances")
        return AudienceSummary{
            u"Parents with fee balances"_s,
            countActive(stores, schoolId, [](const Student& s) { return s.feeBalance > 0; })};
    constexpr QStringView kClassPrefix = u"class:";
    if (audienceKey.startsWith(kClassPrefix)) {
        // The key class:Form 4 gives the name Form 4 and the label Form 4 parents. The name must
        // match exactly, and a class without active students gives a count of 0 rather than
        // nothing.
        const QString className = audienceKey.mid(kClassPrefix.size());
        return AudienceSummary{className + u" parents",
                               countActive(stores, schoolId, [&](const Student& s) {
                                   return s.className == className;
                               })};
    }
    return std::nullopt;
}

std::optional<MessageLogEntry> composeMessage(Stores& stores, const QString& schoolId,
                                              const QString& channel, const QString& audienceKey,
                                              const QString& body, const QString& sentBy) {
    // All checks come before logEntry, so a refused message leaves no entry and uses up no number.
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (channel != u"Email" && channel != u"WhatsApp" && channel != u"SMS")
        return std::nullopt;
    const std::optional<AudienceSummary> audience = audienceFor(stores, schoolId, audienceKey);
    if (!audience)
        return std::nullopt;
    return logEntry(stores, schoolId, channel, audience->label, audience->count, previewOf(trimmed),
                    sentBy);
}

MessageLogEntry logSmsCampaign(Stores& stores, const QString& schoolId, const QString& groupLabel,
                               int recipients, const QString& firstRendered, const QString& sentBy,
                               const QString& status) {
    return logEntry(stores, schoolId, u"SMS"_s, groupLabel, recipients, previewOf(firstRendered),
                    sentBy, status);
}

qint64 nextMessageNumber(const Stores& stores) {
    // Starting at 100 makes the first number 101. With messageNumbersUsed at 140 and msg-new-120
    // as the highest id in the log, the result is 141.
    qint64 highest = std::max(kFirstMessageNumber - 1, stores.announcements.messageNumbersUsed);
    for (const MessageLogEntry& e : stores.announcements.messageLog)
        if (const std::optional<qint64> n = messageNumberOf(e.id))
            highest = std::max(highest, *n);
    return highest + 1;
}

std::optional<qint64> messageNumberOf(QStringView id) {
    return numberAfterPrefix(id, kMessagePrefix);
}

QString messageIdFor(qint64 number) {
    return kMessagePrefix.toString() + QString::number(number);
}

} // namespace kitabora
