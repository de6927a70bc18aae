/*
 * Builds the write kinds that log conduct, resolve it and notify guardians. The three that work on
 * an existing record start with recordOf, which finds the record and its student within the acting
 * user's school, because the right to act is judged on that student. Logging finds the student
 * directly from the body. Refusals are returned before the stores are changed, and a change that
 * no longer applies to the record is answered with a 409.
 */
#include "server/http/endpoints.h"
#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/access/access.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsgateway.h"
#include "core/communication/smsmoney.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"
#include "core/welfare/conductsms.h"
#include "server/storage/smsnumbering.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Shared by the kinds that change nothing but the register; the SMS kind lists the campaign and
// message tables as well.
const QStringList kConductTables{u"conduct_records"_s};

ApiReply forbidden(const QString& message) {
    return ApiReply::error(403, u"forbidden"_s, message);
}

ApiReply notFound(const QString& message) {
    return ApiReply::error(404, u"not_found"_s, message);
}

// Reports and resolutions carry the acting member's staff id.
std::optional<ApiReply> needsStaffRecord(const AppUser& user) {
    // Once this returns nothing, the staff id is present and not empty, and callers rely on that
    // when they dereference it.
    if (user.staffId && !user.staffId->isEmpty())
        return std::nullopt;
    return forbidden(u"Only a member of staff can report or resolve conduct"_s);
}

// The record of the acting user's school with the student it is about; a
// record of another school is answered as absent.
struct RecordOfSchool {
    ConductRecord record;
    Student student;
};

// Gives either the record with its student or the reply to refuse with; callers must test for the
// reply before they take the record.
std::variant<RecordOfSchool, ApiReply> recordOf(WriteRequest& w) {
    PayloadReader body(w.body);
    const QString id = body.text(u"id"_s, 120);
    if (!body.ok())
        return *body.refusal();
    const std::optional<ConductRecord> record = conductRecord(w.stores, w.user.schoolId, id);
    // The student is looked up only once the record is found. A record whose student is missing
    // from the school gets the same 404 as a missing record.
    const std::optional<Student> student =
        record ? studentById(w.stores, w.user.schoolId, record->studentId) : std::nullopt;
    if (!record || !student)
        return notFound(u"No such conduct record in this school"_s);
    return RecordOfSchool{*record, *student};
}

} // namespace

WriteKind conductLogWrite() {
    return {u"conduct-log"_s, kConductTables, [](WriteRequest& w) -> std::optional<ApiReply> {
                PayloadReader body(w.body);
                ConductInput input;
                // The school comes from the signed-in user and not from the body, so a request
                // cannot log into another school.
                input.schoolId = w.user.schoolId;
                input.studentId = body.text(u"studentId"_s, 120);
                input.kind = body.oneOf(u"kind"_s, {u"incident"_s, u"merit"_s});
                input.date = body.optionalText(u"date"_s, 10).value_or(QString());
                input.category = body.text(u"category"_s, 80);
                input.description = body.text(u"description"_s, 2000);
                input.action = body.optionalText(u"action"_s, 500).value_or(QString());
                input.notifyParent = body.flag(u"notifyParent"_s);
                if (!body.ok())
                    return body.refusal();
                // The register's analyses group by category: only the
                // categories the log dialog offers for the kind go in.
                const QStringList categories =
                    input.kind == u"merit" ? meritCategories() : incidentCategories();
                // The list depends on the kind, so a merit category sent with an incident is
                // refused unless both lists hold it. Spaces around the category do not matter to
                // this check.
                if (!categories.contains(input.category.trimmed()))
                    return ApiReply::error(400, u"bad_request"_s,
                                           u"\"category\" is not a category of that kind"_s);
                // The student has to be loaded before the right is checked, since canLogConduct
                // decides for this user and this student together.
                const std::optional<Student> student =
                    studentById(w.stores, w.user.schoolId, input.studentId);
                if (!student)
                    return notFound(u"No such student in this school"_s);
                if (!canLogConduct(w.stores, &w.user, *student))
                    return forbidden(
                        u"You may report conduct only for students you teach or are class "
                        u"teacher for"_s);
                // Must come before reportedBy is set, which dereferences the staff id.
                if (auto refusal = needsStaffRecord(w.user))
                    return refusal;
                input.reportedBy = *w.user.staffId;
                // An empty text means the input is acceptable; anything else is passed to the
                // client as the reason for the 400.
                const QString problem = conductInputRefusal(w.stores, input);
                if (!problem.isEmpty())
                    return ApiReply::error(400, u"bad_request"_s, problem);
                // The result is dereferenced without a test, which rests on the checks above
                // having turned away input the register refuses. Keep them ahead of this call.
                const ConductRecord logged = *logConductRecord(w.stores, input);
                w.answer = {{u"ok"_s, true}, {u"record"_s, toJson(logged)}};
                return std::nullopt;
            }};
}

// Closes a record in the name of the acting member of staff, whose id is stored with the
// resolution.
WriteKind conductResolveWrite() {
    return {u"conduct-resolve"_s, kConductTables, [](WriteRequest& w) -> std::optional<ApiReply> {
                auto found = recordOf(w);
                if (ApiReply* refusal = std::get_if<ApiReply>(&found))
                    return *refusal;
                // These names refer into found, so found has to outlive their last use.
                const auto& [record, student] = std::get<RecordOfSchool>(found);
                // Resolving has a rule of its own, apart from the one for logging: being allowed
                // to report a student's conduct does not by itself allow closing it.
                if (!canResolveConduct(w.stores, &w.user, student))
                    return forbidden(u"Resolving an incident is for the class teacher of the "
                                     u"student's stream, the deputy or the principal"_s);
                if (auto refusal = needsStaffRecord(w.user))
                    return refusal;
                const auto resolved =
                    resolveConductRecord(w.stores, w.user.schoolId, record.id, *w.user.staffId);
                // An empty result here means the record was already resolved, as when two users
                // resolve it one after the other: the first gets the record, the second this
                // conflict.
                if (!resolved)
                    return ApiReply::error(409, u"conflict"_s, u"The record is already resolved"_s);
                w.answer = {{u"ok"_s, true}, {u"record"_s, toJson(*resolved)}};
                return std::nullopt;
            }};
}

// Only marks the notice as sent and sends nothing itself; conductSmsWrite is the kind that hands a
// message to a gateway.
WriteKind conductNoticeWrite() {
    return {u"conduct-notice"_s, kConductTables, [](WriteRequest& w) -> std::optional<ApiReply> {
                auto found = recordOf(w);
                if (ApiReply* refusal = std::get_if<ApiReply>(&found))
                    return *refusal;
                const auto& [record, student] = std::get<RecordOfSchool>(found);
                if (!canLogConduct(w.stores, &w.user, student))
                    return forbidden(
                        u"You may mark notices sent only for students you teach or are class "
                        u"teacher for"_s);
                const auto sent = markGuardianNotified(w.stores, w.user.schoolId, record.id);
                // Without a pending notice there is nothing to mark, and the client gets a
                // conflict instead of an unchanged record.
                if (!sent)
                    return ApiReply::error(409, u"conflict"_s,
                                           u"No guardian notice is pending for this record"_s);
                w.answer = {{u"ok"_s, true}, {u"record"_s, toJson(*sent)}};
                return std::nullopt;
            }};
}

// Sends the notice through a gateway made for this request. The register and the SMS tables are
// listed together because one send can change both.
WriteKind conductSmsWrite(SmsGatewayFactory gateways) {
    return {u"conduct-notice-sms"_s,
            {u"conduct_records"_s, u"sms_campaigns"_s, u"sms_recipients"_s, u"message_log"_s},
            [gateways](WriteRequest& w) -> std::optional<ApiReply> {
                auto found = recordOf(w);
                if (ApiReply* refusal = std::get_if<ApiReply>(&found))
                    return *refusal;
                const auto& [record, student] = std::get<RecordOfSchool>(found);
                // Whoever may mark the notice sent may send it: the text is the
                // record's own and it goes only to the student's first guardian.
                if (!canLogConduct(w.stores, &w.user, student))
                    return forbidden(u"You may notify guardians only for students you teach or "
                                     u"are class teacher for"_s);
                QString error;
                // Loads the used numbers into the stores first, as the gateway's starting number
                // on the next step is taken from them.
                if (!loadNumbersUsed(w.database, w.stores, &error))
                    return storageFailure(u"Numbering an SMS send"_s, error);
                const std::unique_ptr<SmsGateway> gateway =
                    gateways(nextGatewayMessageNumber(w.stores));
                // The result has two sides: send tells how the campaign went, and record is
                // present only if the conduct record was marked as notified.
                const ConductSmsResult result = sendConductSms(w.stores, w.user.schoolId, record.id,
                                                               senderName(w.user), *gateway);
                // Comes before the answer is built, because the campaign is dereferenced there and
                // the log entry is taken from the front of the message log.
                if (!result.send.sent())
                    return ApiReply::error(409, u"not_sent"_s, result.send.refusal);
                w.answer = {
                    {u"ok"_s, true},
                    {u"notified"_s, result.record.has_value()},
                    {u"campaign"_s, toJson(*result.send.campaign)},
                    {u"logEntry"_s, toJson(w.stores.announcements.messageLog.first())},
                    {u"balance"_s, wireKesFromCents(creditBalance(w.stores, w.user.schoolId))},
                    {u"gateway"_s, gateway->kind()},
                };
                // A campaign can count as sent while the record stays unmarked. The answer then
                // has notified false and no record, and the failure text, if there is one, says
                // why the message was not accepted.
                if (result.record)
                    w.answer.insert(u"record"_s, toJson(*result.record));
                if (result.notAccepted)
                    w.answer.insert(u"failure"_s, *result.notAccepted);
                return std::nullopt;
            }};
}

} // namespace kitabora
