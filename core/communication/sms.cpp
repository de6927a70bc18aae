#include "core/communication/sms.h"

#include "core/communication/smsmoney.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

SmsTemplate smsTemplateFromJson(const QJsonObject& o) {
    SmsTemplate r;
    r.key = textOrEmpty(o[u"key"]);
    r.name = textOrEmpty(o[u"name"]);
    r.body = textOrEmpty(o[u"body"]);
    r.variables = textList(o[u"variables"]);
    return r;
}

SmsRecipient smsRecipientFromJson(const QJsonObject& o) {
    SmsRecipient r;
    r.id = textOrEmpty(o[u"id"]);
    r.phone = textOrEmpty(o[u"phone"]);
    r.guardianName = textOrEmpty(o[u"guardianName"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.renderedBody = textOrEmpty(o[u"renderedBody"]);
    r.segments = intOr0(o[u"segments"]);
    r.cost = centsFromWireKes(numberOr0(o[u"cost"]));
    r.status = textOrEmpty(o[u"status"]);
    r.failureReason = optionalText(o[u"failureReason"]);
    r.messageId = textOrEmpty(o[u"messageId"]);
    return r;
}

SmsCampaign smsCampaignFromJson(const QJsonObject& o) {
    SmsCampaign r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.templateKey = textOrEmpty(o[u"templateKey"]);
    r.templateName = textOrEmpty(o[u"templateName"]);
    r.groupLabel = textOrEmpty(o[u"groupLabel"]);
    r.recipients = listFromJson<SmsRecipient>(o[u"recipients"].toArray(), smsRecipientFromJson);
    r.totalCost = centsFromWireKes(numberOr0(o[u"totalCost"]));
    r.sentBy = textOrEmpty(o[u"sentBy"]);
    r.sentAt = textOrEmpty(o[u"sentAt"]);
    return r;
}

QJsonObject toJson(const SmsTemplate& r) {
    QJsonObject o;
    o.insert(u"key"_s, r.key);
    o.insert(u"name"_s, r.name);
    o.insert(u"body"_s, r.body);
    o.insert(u"variables"_s, toJsonArray(r.variables));
    return o;
}

QJsonObject toJson(const SmsRecipient& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"phone"_s, r.phone);
    o.insert(u"guardianName"_s, r.guardianName);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"renderedBody"_s, r.renderedBody);
    o.insert(u"segments"_s, r.segments);
    o.insert(u"cost"_s, wireKesFromCents(r.cost));
    o.insert(u"status"_s, r.status);
    putOptional(o, u"failureReason"_s, r.failureReason);
    o.insert(u"messageId"_s, r.messageId);
    return o;
}

QJsonObject toJson(const SmsCampaign& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"templateKey"_s, r.templateKey);
    o.insert(u"templateName"_s, r.templateName);
    o.insert(u"groupLabel"_s, r.groupLabel);
    o.insert(u"recipients"_s, listToJson(r.recipients));
    o.insert(u"totalCost"_s, wireKesFromCents(r.totalCost));
    o.insert(u"sentBy"_s, r.sentBy);
    o.insert(u"sentAt"_s, r.sentAt);
    return o;
}

QList<SmsTemplate> builtInSmsTemplates() {
    return {
        {u"fee-reminder"_s,
         u"Fee reminder"_s,
         u"Dear {{guardianName}}, {{studentName}} ({{className}}) has an outstanding balance of KES {{balance}} for {{term}}. Kindly pay via paybill 522123, account {{admissionNo}}. {{schoolName}}"_s,
         {u"guardianName"_s, u"studentName"_s, u"className"_s, u"balance"_s, u"term"_s,
          u"admissionNo"_s, u"schoolName"_s}},
        {u"results-released"_s,
         u"Results released"_s,
         u"{{term}} results for {{studentName}} ({{className}}) have been released. Kindly collect the report card from the class teacher. {{schoolName}}"_s,
         {u"term"_s, u"studentName"_s, u"className"_s, u"schoolName"_s}},
        {u"absence-alert"_s,
         u"Absence alert"_s,
         u"{{studentName}} ({{className}}) was marked absent today, {{date}}. If this is unexpected, please contact the class teacher. {{schoolName}}"_s,
         {u"studentName"_s, u"className"_s, u"date"_s, u"schoolName"_s}},
        {u"closing-day"_s,
         u"Closing day"_s,
         u"School closes for the holidays on {{date}} at 10:00 AM. Kindly arrange transport for {{studentName}} ({{className}}) by noon. {{schoolName}}"_s,
         {u"date"_s, u"studentName"_s, u"className"_s, u"schoolName"_s}},
        {u"announcement"_s,
         u"General announcement"_s,
         u"{{message}} — {{schoolName}}"_s,
         {u"message"_s, u"schoolName"_s}},
    };
}

} // namespace kitabora
