/*
 * Sends logged messages, SMS campaigns and SMS credit top-ups to the school service and brings the
 * local stores in line with its answers. Logged messages and top-ups change the stores first and
 * hand a StoreUndo along with the request, whereas a campaign enters the stores through
 * takeSentCampaign after the answer. The answer handlers keep references to the stores, the school
 * context or the toasts, so those objects must outlive a pending request. The remaining functions
 * supply the sender's name and the wording that send toasts share.
 */
#include "client/screens/communication/communicationactions.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/communication/messagelog.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsmoney.h"
#include "core/store/stores.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The status must match exactly, including case; a recipient with another status is left out.
int countOf(const SmsCampaign& campaign, QStringView status) {
    return int(std::count_if(campaign.recipients.cbegin(), campaign.recipients.cend(),
                             [&](const SmsRecipient& r) { return r.status == status; }));
}

} // namespace

// A name made of spaces is trimmed to nothing and so falls back to "Office" as well.
QString senderName(const AppContext& context) {
    const std::optional<AppUser> user = context.user.user();
    const QString name = user ? user->name.trimmed() : QString();
    return name.isEmpty() ? u"Office"_s : name;
}

bool composeAndLog(AppContext& context, const QString& channel, const QString& audienceKey,
                   const QString& body) {
    Stores& stores = context.stores;
    // Taken before composeMessage adds its entry: an undo taken afterwards would describe a log
    // that already holds the entry it has to remove.
    StoreUndo undo = StoreUndo::of(stores.announcements.messageLog);
    const std::optional<MessageLogEntry> made = composeMessage(
        stores, context.school.school().id, channel, audienceKey, body, senderName(context));
    if (!made)
        return false;
    // Shows the provisional entry at once; the answer handler refreshes again when the stored
    // entry has taken its place.
    context.school.refresh();

    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    const QJsonObject payload{
        {u"channel"_s, channel}, {u"audience"_s, audienceKey}, {u"body"_s, body.trimmed()}};
    context.changes.send({u"messages"_s,
                          payload,
                          std::move(undo),
                          u"Could not log the message"_s,
                          [&stores, &school, &toasts, made](const QJsonObject& answer) {
                              // The toast's recipient count comes from this stored entry, not from
                              // the local estimate in `made`.
                              const MessageLogEntry stored =
                                  fromJson<MessageLogEntry>(answer.value(u"entry"_s).toObject());
                              // The entry is looked up again by its provisional id because the log
                              // may have changed while the request was under way. An answer
                              // without an entry id leaves the local entry as it is.
                              for (MessageLogEntry& e : stores.announcements.messageLog)
                                  if (e.id == made->id && !stored.id.isEmpty())
                                      e = stored;
                              school.refresh();
                              toasts.success(
                                  u"Logged to "_s + QString::number(stored.recipients) +
                                      u" recipient(s)"_s,
                                  u"Added to the message log as sent. Logged only — no email or "
                                  u"WhatsApp message leaves Kitabora."_s);
                          },
                          {}});
    return true;
}

// `sent` also runs when the answer carries a gatewayFailure, so a caller must look at that field
// before it reports success. Both callbacks may be empty.
void sendSmsCampaign(AppContext& context, const SmsSendRequest& request,
                     const QString& failureTitle, std::function<void(const SmsSendOutcome&)> sent,
                     std::function<void()> settled) {
    QJsonObject payload{{u"templateKey"_s, request.templateKey},
                        {u"group"_s, smsGroupJson(request.group)}};
    // A blank text is left out of the payload altogether rather than sent as an empty string.
    if (!request.customMessage.trimmed().isEmpty())
        payload.insert(u"customMessage"_s, request.customMessage.trimmed());
    Stores& stores = context.stores;
    SchoolContext& school = context.school;
    // Nothing changes here before the service has sent: the campaign, its
    // ids and its delivery statuses are the service's.
    context.changes.send({u"sms-campaigns"_s, payload, StoreUndo{}, failureTitle,
                          [&stores, &school, sent, settled](const QJsonObject& answer) {
                              SmsSendOutcome outcome;
                              // Filed before the refresh and before `sent`, so both already find
                              // the new campaign in the stores.
                              outcome.campaign = takeSentCampaign(stores, answer);
                              outcome.balance =
                                  centsFromWireKes(answer.value(u"balance"_s).toDouble());
                              outcome.gateway = answer.value(u"gateway"_s).toString();
                              if (answer.contains(u"gatewayFailure"_s))
                                  outcome.gatewayFailure =
                                      answer.value(u"gatewayFailure"_s).toString();
                              school.refresh();
                              if (sent)
                                  sent(outcome);
                              // Runs after `sent`, and again in the error handler below, so a
                              // button disabled for the send is released on either path.
                              if (settled)
                                  settled();
                          },
                          [settled](const ApiError&) {
                              if (settled)
                                  settled();
                          }});
}

// Prepending keeps the newest campaign and log line at the front of their lists.
SmsCampaign takeSentCampaign(Stores& stores, const QJsonObject& answer) {
    const SmsCampaign campaign = fromJson<SmsCampaign>(answer.value(u"campaign"_s).toObject());
    allCampaigns(stores); // the demonstration campaigns first, when still to be built
    stores.sms.campaigns.prepend(campaign);
    stores.announcements.messageLog.prepend(
        fromJson<MessageLogEntry>(answer.value(u"logEntry"_s).toObject()));
    return campaign;
}

// The amount is not checked here; SmsTab::topUp refuses zero, negative and too large amounts
// before it calls this.
void topUpSmsCredit(AppContext& context, qint64 amountCents) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    // As in composeAndLog, the undo has to precede the local change made by topUpCredit.
    StoreUndo undo = StoreUndo::of(stores.sms.topUps);
    topUpCredit(stores, schoolId, amountCents);
    context.school.refresh();

    Toasts& toasts = context.toasts;
    context.changes.send(
        {u"sms-top-ups"_s,
         QJsonObject{{u"amount"_s, wireKesFromCents(amountCents)}},
         std::move(undo),
         u"Could not top up"_s,
         [&toasts, amountCents](const QJsonObject& answer) {
             // The balance in the toast is the service's, which may differ from what the local
             // stores add up to.
             const qint64 balance = centsFromWireKes(answer.value(u"balance"_s).toDouble());
             toasts.success(u"Credit topped up"_s, u"KES "_s + groupedShillings(amountCents) +
                                                       u" added. Balance: KES "_s +
                                                       twoDecimals(balance) + u"."_s);
         },
         {}});
}

// Anything other than "http", an empty answer included, reads as the simulated gateway.
QString gatewaySentence(const QString& gateway) {
    if (gateway == u"http")
        return u"Handed to the SMS gateway; delivery reports update the statuses."_s;
    return u"Simulated gateway — no message left the school service."_s;
}

// All four counts are written even when zero, unlike the history table's delivery column, which
// leaves zeros out.
QString deliveryCounts(const SmsCampaign& campaign) {
    return QString::number(countOf(campaign, u"delivered")) + u" delivered, "_s +
           QString::number(countOf(campaign, u"sent")) + u" sent, "_s +
           QString::number(countOf(campaign, u"queued")) + u" queued, "_s +
           QString::number(countOf(campaign, u"failed")) + u" failed."_s;
}

} // namespace kitabora
