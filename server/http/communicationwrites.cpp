/*
 * Builds the write kinds for messaging parents, buying SMS credit and taking in a gateway's
 * delivery reports. Each kind pairs a name and a list of tables with a function that returns
 * nothing on success, leaving its result in w.answer, or an ApiReply that refuses the write. The
 * kinds meant for clients check the user's right first, then the body, and only then change the
 * stores. Sends and composed messages load the numbers already used before they take new ones. A
 * delivery report instead updates its one row itself.
 */
#include "server/http/communicationwrites.h"

#include "core/access/access.h"
#include "core/communication/deliveryreports.h"
#include "core/communication/messagelog.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsmoney.h"
#include "core/communication/smstemplates.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "server/http/endpoints.h"
#include "server/http/httpsmsgateway.h"
#include "server/http/payloadreader.h"
#include "server/storage/smsnumbering.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr int kMaxBody = 2000;
constexpr int kMaxGroupStudents = 20000;

ApiReply forbidden(const QString& message) {
    return ApiReply::error(403, u"forbidden"_s, message);
}

ApiReply badRequest(const QString& message) {
    return ApiReply::error(400, u"bad_request"_s, message);
}

// The comparison is exact, so a name in different letter case is not found, and a school without
// classes matches nothing.
bool isClassOf(const Stores& stores, const QString& schoolId, const QString& name) {
    const QList<SchoolClass> classes = classesOf(stores, schoolId);
    return std::any_of(classes.cbegin(), classes.cend(),
                       [&](const SchoolClass& c) { return c.name == name; });
}

bool isStreamOf(const Stores& stores, const QString& schoolId, const QString& name) {
    const QList<Stream> streams = streamsOf(stores, schoolId);
    return std::any_of(streams.cbegin(), streams.cend(),
                       [&](const Stream& s) { return s.name == name; });
}

// The group a send is addressed to, checked against the school; another
// school's students are simply not found in it.
std::optional<SmsGroup> readGroup(const QJsonObject& object, const Stores& stores,
                                  const QString& schoolId, std::optional<ApiReply>* refusal) {
    PayloadReader group(object, u"group."_s);
    const QString kindName = group.oneOf(u"kind"_s, {u"school"_s, u"class"_s, u"stream"_s,
                                                     u"arrears"_s, u"student"_s, u"students"_s});
    SmsGroup g;
    // School also fills in when the reader has refused the kind; the ok() check after the switch
    // keeps such a group from being returned.
    g.kind = smsGroupKindNamed(kindName).value_or(SmsGroupKind::School);
    // After a refused kind the School branch is taken because it reads nothing, so no further
    // fields are looked for.
    switch (group.ok() ? g.kind : SmsGroupKind::School) {
    case SmsGroupKind::School:
        break;
    case SmsGroupKind::Class:
        g.name = group.text(u"name"_s, 80);
        // The school is searched only when the name itself was read without complaint.
        if (group.ok() && !isClassOf(stores, schoolId, g.name))
            group.refuse(u"name"_s, u"is not a class of this school"_s);
        break;
    case SmsGroupKind::Stream:
        g.name = group.text(u"name"_s, 80);
        if (group.ok() && !isStreamOf(stores, schoolId, g.name))
            group.refuse(u"name"_s, u"is not a stream of this school"_s);
        break;
    case SmsGroupKind::Arrears:
        // The wire carries shillings and the group holds cents, so the upper limit is divided by
        // 100 for the reader. A threshold of 1500.50 becomes 150050 cents.
        g.thresholdCents =
            centsFromWireKes(group.number(u"thresholdKES"_s, 0, double(kMaxMoney) / 100));
        break;
    case SmsGroupKind::Student:
        // Only the form of the id is checked here; sendCampaign gets the school's id together with
        // the group.
        g.studentId = group.text(u"studentId"_s, 80);
        break;
    case SmsGroupKind::Students: {
        const QJsonArray ids = group.list(u"studentIds"_s, kMaxGroupStudents);
        for (const QJsonValue& id : ids) {
            // One element that is not text refuses the whole list. The break leaves only the loop,
            // and the ids gathered so far are dropped with the group at the ok() check.
            if (!id.isString()) {
                group.refuse(u"studentIds"_s, u"must hold texts"_s);
                break;
            }
            g.studentIds.append(id.toString());
        }
        g.label = group.text(u"label"_s, 200);
        break;
    }
    }
    // Every refusal raised in the switch ends here, so the caller's refusal is filled whenever no
    // group is returned.
    if (!group.ok()) {
        *refusal = group.refusal();
        return std::nullopt;
    }
    return g;
}

} // namespace

SmsGatewayFactory smsGatewayFactory(const SmsGatewaySettings& settings) {
    // The settings are captured by copy, because the factory is called later, when the caller's
    // reference may be gone. The HTTP gateway takes no use of the first number.
    if (settings.kind == SmsGatewaySettings::Kind::Http)
        return [settings](qint64) -> std::unique_ptr<SmsGateway> {
            return std::make_unique<HttpSmsGateway>(settings);
        };
    // The simulator makes up its own message ids, so it has to start at a number the stored
    // messages have not used.
    return [](qint64 first) -> std::unique_ptr<SmsGateway> {
        return std::make_unique<SimulatedSmsGateway>(first);
    };
}

QString senderName(const AppUser& user) {
    // Trimming comes first, so a name of nothing but spaces also becomes "Office".
    const QString name = user.name.trimmed();
    return name.isEmpty() ? u"Office"_s : name;
}

// Logs a message without creating a gateway; the answer carries the entry that composeMessage
// returned.
WriteKind composeMessageWrite() {
    return {u"messages"_s, {u"message_log"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (!can(w.stores, &w.user, u"action:compose-message"))
                    return forbidden(u"Composing messages needs the right to message parents"_s);
                PayloadReader body(w.body);
                const QString channel = body.oneOf(u"channel"_s, {u"Email"_s, u"WhatsApp"_s});
                const QString audience = body.text(u"audience"_s, 120);
                const QString text = body.text(u"body"_s, kMaxBody);
                if (!body.ok())
                    return body.refusal();
                // Only audiences of the form "class:" plus a name are checked here: "class:Grade
                // 4" looks up "Grade 4". Any other audience is left to composeMessage, which
                // returns nothing for one it does not accept.
                constexpr QStringView kClass = u"class:";
                if (audience.startsWith(kClass) &&
                    !isClassOf(w.stores, w.user.schoolId, audience.mid(kClass.size())))
                    return badRequest(u"\"audience\" names no class of this school"_s);
                QString error;
                // This has to run before composeMessage, which numbers the new entry from what the
                // stores hold.
                if (!loadNumbersUsed(w.database, w.stores, &error))
                    return storageFailure(u"Numbering a message"_s, error);
                const std::optional<MessageLogEntry> entry = composeMessage(
                    w.stores, w.user.schoolId, channel, audience, text, senderName(w.user));
                if (!entry)
                    return badRequest(u"\"audience\" is not an audience"_s);
                w.answer = {{u"ok"_s, true}, {u"entry"_s, toJson(*entry)}};
                return std::nullopt;
            }};
}

// The factory is captured by copy, and each request makes a gateway of its own from it, numbered
// for that send.
WriteKind smsCampaignWrite(SmsGatewayFactory gateways) {
    return {u"sms-campaigns"_s,
            {u"sms_campaigns"_s, u"sms_recipients"_s, u"message_log"_s},
            [gateways](WriteRequest& w) -> std::optional<ApiReply> {
                if (!can(w.stores, &w.user, u"action:compose-message"))
                    return forbidden(u"Sending SMS needs the right to message parents"_s);
                PayloadReader body(w.body);
                const QString templateKey = body.text(u"templateKey"_s, 80);
                const std::optional<QString> custom = body.optionalText(u"customMessage"_s, 1000);
                // The template is looked up only if the body has been read well so far. The group
                // object is read before the ok() check, so a missing group is refused there too.
                if (body.ok() && !templateFor(w.stores, templateKey))
                    body.refuse(u"templateKey"_s, u"is not an SMS template"_s);
                const QJsonObject groupObject = body.object(u"group"_s);
                if (!body.ok())
                    return body.refusal();
                std::optional<ApiReply> refusal;
                const std::optional<SmsGroup> group =
                    readGroup(groupObject, w.stores, w.user.schoolId, &refusal);
                // The refusal is certain to be set here. An empty one would be taken for success
                // by whoever runs the write.
                if (!group)
                    return refusal;

                QString error;
                // The numbers must be in the stores before nextGatewayMessageNumber works out the
                // first one for the gateway.
                if (!loadNumbersUsed(w.database, w.stores, &error))
                    return storageFailure(u"Numbering an SMS send"_s, error);
                const std::unique_ptr<SmsGateway> gateway =
                    gateways(nextGatewayMessageNumber(w.stores));
                const SmsSendResult result =
                    sendCampaign(w.stores, w.user.schoolId, templateKey, *group, senderName(w.user),
                                 custom.value_or(QString()), *gateway);
                // A campaign that was not sent has no campaign to show, so this check must stay
                // ahead of the answer, which dereferences result.campaign.
                if (!result.sent())
                    return ApiReply::error(409, u"not_sent"_s, result.refusal);
                // Taking first() as the log entry relies on the send having just put its entry at
                // the front of the message log. The balance is read after the send, so it includes
                // what the send cost.
                w.answer = {
                    {u"ok"_s, true},
                    {u"campaign"_s, toJson(*result.campaign)},
                    {u"logEntry"_s, toJson(w.stores.announcements.messageLog.first())},
                    {u"balance"_s, wireKesFromCents(creditBalance(w.stores, w.user.schoolId))},
                    {u"gateway"_s, gateway->kind()},
                };
                // A gateway failure in a campaign that counts as sent is not a refusal: it is
                // added to the answer and the write still succeeds.
                if (result.gatewayFailure)
                    w.answer.insert(u"gatewayFailure"_s, *result.gatewayFailure);
                return std::nullopt;
            }};
}

WriteKind smsTopUpWrite() {
    return {
        u"sms-top-ups"_s, {u"sms_credit_ledger"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
            if (!canTopUpSmsCredit(&w.user))
                return forbidden(u"Only the principal or the bursar can buy SMS credit"_s);
            PayloadReader body(w.body);
            // The limit is kept in cents and the amount arrives in shillings, hence the division
            // by 100. An amount of 250.50 is credited as 25050 cents.
            const double amount = body.number(u"amount"_s, 0.01, double(kMaxSmsTopUpCents) / 100);
            if (!body.ok())
                return body.refusal();
            const qint64 cents = centsFromWireKes(amount);
            // Checked again after the conversion, since credit is booked in whole cents and a
            // top-up of zero must not be booked.
            if (cents <= 0)
                return badRequest(u"\"amount\" must be at least 0.01"_s);
            const qint64 balance = topUpCredit(w.stores, w.user.schoolId, cents);
            w.answer = {{u"ok"_s, true}, {u"balance"_s, wireKesFromCents(balance)}};
            return std::nullopt;
        }};
}

// The acting user must already carry the school that owns the message, because the update below is
// limited to w.user.schoolId.
WriteKind deliveryReportWrite() {
    // One row changes: it is updated here rather than by comparing every
    // recipient of the school, which a gateway reporting each message of a
    // large send would make slow.
    return {u"sms-delivery-reports"_s, {}, [](WriteRequest& w) -> std::optional<ApiReply> {
                PayloadReader body(w.body);
                DeliveryReport report;
                report.messageId = body.text(u"messageId"_s, 120);
                report.status = body.text(u"status"_s, 60);
                report.failureReason =
                    body.optionalText(u"failureReason"_s, 200).value_or(QString());
                if (!body.ok())
                    return body.refusal();
                // An unknown status is refused before the message is looked up, so nothing has
                // changed yet.
                if (!deliveryStatusOf(report.status))
                    return badRequest(u"\"status\" is not a delivery status"_s);
                const std::optional<DeliveryUpdate> update = applyDeliveryReport(w.stores, report);
                if (!update)
                    return ApiReply::error(404, u"not_found"_s, u"No message has that id"_s);
                // The answer is filled before the early return: a report that changes nothing
                // still gets ok, with changed false, and no row is written.
                w.answer = {{u"ok"_s, true}, {u"changed"_s, update->changed}};
                if (!update->changed)
                    return std::nullopt;
                QSqlQuery query(w.database.connection());
                // A column name cannot be bound as a value, so the owner column is quoted into the
                // text. The bindings below must keep the order status, reason, school, id.
                query.prepare(u"UPDATE sms_recipients SET status = ?, failure_reason = ? "
                              u"WHERE %1 = ? AND id = ?"_s.arg(SqlDialect::quoted(ownerColumn())));
                query.addBindValue(update->status);
                // Without a reason a typed null is bound, which clears a reason stored by an
                // earlier report.
                query.addBindValue(update->failureReason ? QVariant(*update->failureReason)
                                                         : QVariant(QMetaType(QMetaType::QString)));
                query.addBindValue(w.user.schoolId);
                query.addBindValue(update->recipientId);
                QString error;
                if (!w.database.exec(query, &error))
                    return storageFailure(u"Storing a delivery report"_s, error);
                // No table is listed for this kind, so the changed row is named here by table and
                // id.
                w.records.append(u"sms_recipients:"_s + update->recipientId);
                return std::nullopt;
            }};
}

} // namespace kitabora
