/*
 * Turns one pending conduct notice into an SMS to the student's first guardian. Planning checks
 * that the notice is pending, the school setting allows it and a phone number exists, then renders
 * and prices the message without changing the store. Sending repeats that plan, runs a one-student
 * campaign through the gateway, and marks the record notified only if the message was accepted.
 * Both paths build the text and the recipient group with the same helpers, so the estimate
 * describes what is sent.
 */
#include "core/welfare/conductsms.h"

#include "core/communication/smsgroups.h"
#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/util/format.h"
#include "core/welfare/conductregister.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The notice goes out as a free-text announcement, so the school's name
// closes it like every other message the school sends.
QString announcementTemplate() {
    return u"announcement"_s;
}
constexpr qsizetype kMaxDescription = 160;

SmsGroup groupOf(const ConductRecord& record) {
    return SmsGroup::students({record.studentId}, u"Conduct notice — "_s + record.studentName);
}

// Whitespace runs collapse before measuring, so line breaks never reach the message. One character
// is kept back for the ellipsis: 161 characters with a limit of 160 become at most 159 plus the
// ellipsis.
QString cut(const QString& text, qsizetype length) {
    const QString t = text.simplified();
    return t.size() <= length ? t : t.left(length - 1).trimmed() + u'…';
}

} // namespace

// Conduct notices share the absence SMS switch, so turning that off stops them too.
bool conductSmsAllowed(const Stores& stores, const QString& schoolId) {
    return schoolSettings(stores, schoolId).notifications.absenceSms;
}

QString conductSmsMessage(const ConductRecord& record) {
    QString text = u"Conduct notice for "_s + record.studentName;
    if (!record.className.isEmpty())
        text += u" ("_s + record.className + u')';
    // A kind other than merit is worded as an incident.
    text += u": "_s + (record.kind == u"merit" ? u"merit"_s : u"incident"_s) + u" on "_s +
            formatDate(record.date) + u" — "_s + record.category + u'.';
    // Empty text adds nothing, and a closing full stop is added only when the text does not
    // already end in one or in the ellipsis left by the cut.
    if (const QString d = cut(record.description, kMaxDescription); !d.isEmpty())
        text += u' ' + d + (d.endsWith(u'.') || d.endsWith(u'…') ? u""_s : u"."_s);
    if (const QString a = cut(record.action, 80); !a.isEmpty())
        text += u" Action: "_s + a + (a.endsWith(u'.') || a.endsWith(u'…') ? u""_s : u"."_s);
    return text;
}

ConductSmsPlan planConductSms(const Stores& stores, const QString& schoolId,
                              const QString& recordId) {
    ConductSmsPlan plan;
    const std::optional<ConductRecord> record = conductRecord(stores, schoolId, recordId);
    // The checks run in a fixed order and the first failure gives the refusal, so a record that is
    // already notified is reported as such even when SMS is off.
    if (!record || !isPendingNotice(*record)) {
        plan.refusal = u"No guardian notice is pending for this record."_s;
        return plan;
    }
    if (!conductSmsAllowed(stores, schoolId)) {
        plan.refusal = u"Guardian SMS is turned off in the school's notification settings."_s;
        return plan;
    }
    const std::optional<Student> student = studentById(stores, schoolId, record->studentId);
    if (!student || student->guardians.isEmpty() ||
        student->guardians.first().phone.trimmed().isEmpty()) {
        plan.refusal = record->studentName + u" has no guardian phone number on record."_s;
        return plan;
    }
    plan.phone = student->guardians.first().phone;
    plan.guardianName = student->guardians.first().name;
    plan.batch = prepareSend(stores, schoolId, announcementTemplate(), groupOf(*record),
                             conductSmsMessage(*record));
    // A filled batch is the sign of a sendable plan; on every refusal it stays empty, and the
    // sender tests it rather than the refusal text.
    if (!plan.batch) {
        plan.refusal = u"The notice could not be prepared for sending."_s;
        return plan;
    }
    plan.estimate = estimateOf(*plan.batch);
    return plan;
}

ConductSmsResult sendConductSms(Stores& stores, const QString& schoolId, const QString& recordId,
                                const QString& sentBy, SmsGateway& gateway) {
    ConductSmsResult result;
    // Planned afresh at the moment of sending, so a notice sent or a setting changed since a
    // preview is taken into account.
    const ConductSmsPlan plan = planConductSms(stores, schoolId, recordId);
    if (!plan.batch) {
        result.send.refusal = plan.refusal;
        return result;
    }
    // Dereferenced below without a check: the plan has just found this record and nothing has
    // altered the store since.
    const std::optional<ConductRecord> record = conductRecord(stores, schoolId, recordId);
    result.send = sendCampaign(stores, schoolId, announcementTemplate(), groupOf(*record), sentBy,
                               conductSmsMessage(*record), gateway);
    if (!result.send.sent())
        return result;
    // The group names a single student, so the first recipient carries the outcome. A failure of
    // the gateway as a whole takes precedence over the recipient's own status, and either one
    // leaves the record pending.
    const SmsRecipient& recipient = result.send.campaign->recipients.first();
    if (result.send.gatewayFailure)
        result.notAccepted = result.send.gatewayFailure;
    else if (recipient.status == u"failed")
        result.notAccepted =
            recipient.failureReason.value_or(u"The gateway refused the message."_s);
    else
        result.record = markGuardianNotified(stores, schoolId, recordId);
    return result;
}

} // namespace kitabora
