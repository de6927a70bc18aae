/*
 * Holds the wording of the five built-in SMS templates. Their keys are fixed points for other
 * code: the demonstration sends name closing-day, fee-reminder and results-released, and
 * sendCampaign demands a text for announcement.
 */
#include "core/communication/sms.h"

using namespace Qt::StringLiterals;

namespace kitabora {

// Each variables list repeats the placeholders of its body in the order they appear, so the two
// are edited together. Wording also bears on price: smsCost is taken on the rendered text, once
// per recipient.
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
