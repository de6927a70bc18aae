/*
 * Converts announcements and message log entries to and from JSON objects, field by field. Each
 * reader uses the same keys as the writer for its type, so a key renamed on one side has to be
 * renamed on the other or the field is lost on a round trip. Dates travel as plain text and are
 * not parsed or checked here.
 */
#include "core/communication/announcements.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

// Looking up a missing key in a const QJsonObject gives an undefined value and adds nothing; the
// helpers from wire.h turn each value into the member's type.
Announcement announcementFromJson(const QJsonObject& o) {
    Announcement r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.title = textOrEmpty(o[u"title"]);
    r.body = textOrEmpty(o[u"body"]);
    r.audience = textOrEmpty(o[u"audience"]);
    r.author = textOrEmpty(o[u"author"]);
    r.date = textOrEmpty(o[u"date"]);
    r.pinned = boolOrFalse(o[u"pinned"]);
    return r;
}

MessageLogEntry messageLogEntryFromJson(const QJsonObject& o) {
    MessageLogEntry r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.channel = textOrEmpty(o[u"channel"]);
    r.audience = textOrEmpty(o[u"audience"]);
    r.recipients = intOr0(o[u"recipients"]);
    r.preview = textOrEmpty(o[u"preview"]);
    r.status = textOrEmpty(o[u"status"]);
    r.sentBy = textOrEmpty(o[u"sentBy"]);
    r.date = textOrEmpty(o[u"date"]);
    return r;
}

QJsonObject toJson(const Announcement& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"title"_s, r.title);
    o.insert(u"body"_s, r.body);
    o.insert(u"audience"_s, r.audience);
    o.insert(u"author"_s, r.author);
    o.insert(u"date"_s, r.date);
    // Written for unpinned announcements too, so the key is present in each object.
    o.insert(u"pinned"_s, r.pinned);
    return o;
}

QJsonObject toJson(const MessageLogEntry& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"channel"_s, r.channel);
    o.insert(u"audience"_s, r.audience);
    // Stored as a JSON number, unlike the other fields of the entry, which are text.
    o.insert(u"recipients"_s, r.recipients);
    o.insert(u"preview"_s, r.preview);
    o.insert(u"status"_s, r.status);
    o.insert(u"sentBy"_s, r.sentBy);
    o.insert(u"date"_s, r.date);
    return o;
}

} // namespace kitabora
