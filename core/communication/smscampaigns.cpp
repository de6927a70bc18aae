/*
 * Turns a template and a group into an SMS campaign in stages: prepareSend finds the addressees
 * and renders their texts, a gateway answers for them, and assembleCampaign merges the answers by
 * position into statuses and costs. sendCampaign adds the credit check, the storing and the log
 * entry around these stages. Credit is worked out from the campaigns each time, and so are the
 * next numbers. Code that reads the campaigns goes through allCampaigns, so that the demonstration
 * ones are there first.
 */
#include "core/communication/smscampaigns.h"

#include "core/access/users.h"
#include "core/communication/messagelog.h"
#include "core/communication/numbering.h"
#include "core/communication/smsmoney.h"
#include "core/communication/smstemplates.h"
#include "core/school/reference.h"
#include "core/store/stores.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr QStringView kCampaignPrefix = u"sms-";

struct DemonstrationSend {
    const char16_t* schoolId;
    const char16_t* templateKey;
    SmsGroup group;
    const char16_t* sentBy;
    const char16_t* sentAt;
};

// Built once, on first use, so that they address the register and invoices as
// they stand then, whatever order the demonstration data was added in.
void buildDemonstrationCampaigns(const Stores& stores) {
    const SmsStore& s = stores.sms;
    if (!s.demonstrationCampaigns || s.campaignsBuilt)
        return;
    // Set before the loop because nextGatewayMessageNumber and buildCampaign both come back here
    // through allCampaigns; with the flag still off they would recurse without end.
    s.campaignsBuilt = true;
    // Listed newest first and appended in that order. With no numbers used before and every send
    // prepared, they become sms-1, sms-2 and sms-3. The arrears limit is in cents, KES 10,000.
    const DemonstrationSend sends[] = {
        {u"sch-nhh", u"closing-day", SmsGroup::ofStream(u"4 North"_s), u"Margaret Kariuki",
         u"2026-08-11 09:20"},
        {u"sch-nhh", u"fee-reminder", SmsGroup::arrears(10'000 * 100), u"Joseph Kamau",
         u"2026-08-10 14:05"},
        {u"sch-mpa", u"results-released", SmsGroup::ofClass(u"Grade 8"_s), u"Rose Akinyi",
         u"2026-08-08 10:15"},
    };
    for (const DemonstrationSend& d : sends) {
        // A fresh gateway each time, numbered after the campaigns already appended: if the first
        // send used 1 to 12, the second starts at 13.
        SimulatedSmsGateway gateway(nextGatewayMessageNumber(stores));
        if (std::optional<SmsCampaign> c = buildCampaign(
                stores, QString::fromUtf16(d.schoolId), QString::fromUtf16(d.templateKey), d.group,
                QString::fromUtf16(d.sentBy), QString::fromUtf16(d.sentAt), {}, gateway))
            s.campaigns.append(std::move(*c));
    }
}

QString rejectionReason(const GatewayRecipientReply& r) {
    if (r.statusCode == 403 || r.status == u"InvalidPhoneNumber")
        return u"Invalid phone number"_s;
    return r.status.isEmpty() ? u"Rejected by the gateway"_s : r.status;
}

} // namespace

// The reference is to the store's own list, so a loop over it must not add campaigns.
const QList<SmsCampaign>& allCampaigns(const Stores& stores) {
    buildDemonstrationCampaigns(stores);
    return stores.sms.campaigns;
}

QList<SmsCampaign> campaignsFor(const Stores& stores, const QString& schoolId) {
    QList<SmsCampaign> out;
    for (const SmsCampaign& c : allCampaigns(stores))
        if (c.schoolId == schoolId)
            out.append(c);
    // Times written year first compare as text in time order: 2026-08-11 09:20 comes ahead of
    // 2026-08-10 14:05 here. Campaigns with the same sentAt keep store order, where sendCampaign
    // puts the newest first.
    std::stable_sort(out.begin(), out.end(), [](const SmsCampaign& a, const SmsCampaign& b) {
        return a.sentAt > b.sentAt;
    });
    return out;
}

bool canTopUpSmsCredit(const AppUser* user) {
    return user && (user->role == u"principal" || user->role == u"bursar");
}

// With 250,000 cents at the start, 50,000 topped up and campaigns of 1,200, the balance is 298,800
// cents. The result is not stored, so adding a campaign to the store is what charges the school.
qint64 creditBalance(const Stores& stores, const QString& schoolId) {
    qint64 balance =
        stores.sms.openingCredit.value(schoolId, 0) + stores.sms.topUps.value(schoolId, 0);
    for (const SmsCampaign& c : allCampaigns(stores))
        if (c.schoolId == schoolId)
            balance -= c.totalCost;
    return balance;
}

qint64 topUpCredit(Stores& stores, const QString& schoolId, qint64 amountCents) {
    // An amount of zero, below zero or above the limit is dropped without a message; the caller
    // gets the unchanged balance back.
    if (amountCents > 0 && amountCents <= kMaxSmsTopUpCents)
        stores.sms.topUps[schoolId] += amountCents;
    return creditBalance(stores, schoolId);
}

// An empty result stands alike for a template, school or term not found and for a group without
// addressees. A batch that is returned therefore has at least one addressee.
std::optional<SmsBatch> prepareSend(const Stores& stores, const QString& schoolId,
                                    const QString& templateKey, const SmsGroup& group,
                                    const QString& customMessage) {
    const std::optional<SmsTemplate> tmpl = templateFor(stores, templateKey);
    const std::optional<School> school = schoolById(stores, schoolId);
    const std::optional<Term> term = currentTerm(stores, schoolId);
    if (!tmpl || !school || !term)
        return std::nullopt;
    SmsBatch batch;
    batch.addressees = groupRecipients(stores, schoolId, group);
    if (batch.addressees.isEmpty())
        return std::nullopt;
    batch.schoolId = schoolId;
    batch.templateKey = tmpl->key;
    batch.templateName = tmpl->name;
    batch.groupLabel = groupLabel(stores, schoolId, group);
    batch.texts.reserve(batch.addressees.size());
    // The texts run parallel to the addressees; gatewayMessages and assembleCampaign pair the two
    // by index, so neither list may be sorted or filtered alone.
    for (const SmsAddressee& a : batch.addressees)
        batch.texts.append(
            renderTemplate(tmpl->body, messageValues(a, *school, *term, customMessage)));
    return batch;
}

QList<GatewayMessage> gatewayMessages(const SmsBatch& batch) {
    QList<GatewayMessage> out;
    out.reserve(batch.addressees.size());
    for (qsizetype i = 0; i < batch.addressees.size(); ++i)
        out.append({gatewayPhone(batch.addressees.at(i).phone), batch.texts.at(i)});
    return out;
}

// Every text is charged here, including those a gateway may yet turn down, so the estimate is the
// most assembleCampaign can charge for the same batch.
SmsEstimate estimateOf(const SmsBatch& batch) {
    SmsEstimate e;
    e.recipients = int(batch.addressees.size());
    for (const QString& text : batch.texts)
        e.cost += smsCost(text);
    if (!batch.texts.isEmpty())
        e.firstText = batch.texts.first();
    return e;
}

SmsCampaign assembleCampaign(const SmsBatch& batch, const GatewayReply& reply,
                             const SmsGateway& gateway, qint64 campaignNumber,
                             const QString& sentBy, const QString& sentAt) {
    SmsCampaign c;
    c.id = campaignIdFor(campaignNumber);
    c.schoolId = batch.schoolId;
    c.templateKey = batch.templateKey;
    c.templateName = batch.templateName;
    c.groupLabel = batch.groupLabel;
    c.sentBy = sentBy;
    c.sentAt = sentAt;
    const QString campaignKey = batch.templateKey + u'-' + QString::number(campaignNumber);
    c.recipients.reserve(batch.addressees.size());
    for (qsizetype i = 0; i < batch.addressees.size(); ++i) {
        const SmsAddressee& a = batch.addressees.at(i);
        SmsRecipient r;
        r.id = smsRecipientIdFor(campaignNumber, i);
        r.phone = a.phone;
        r.guardianName = a.guardianName;
        r.studentId = a.studentId;
        r.studentName = a.studentName;
        r.renderedBody = batch.texts.at(i);
        r.segments = smsSegments(r.renderedBody);
        // The index is tested first because a reply may hold fewer answers than messages. A 403
        // concerns the number itself, so it goes on to the branches for single answers even when
        // the send as a whole failed.
        const bool rejectedNumber =
            i < reply.recipients.size() && reply.recipients.at(i).statusCode == 403;
        if (reply.failure && !rejectedNumber) {
            // The gateway took nothing: every message failed for its reason.
            r.status = u"failed"_s;
            r.failureReason = *reply.failure;
            r.messageId = u"None"_s;
        } else if (i >= reply.recipients.size()) {
            // A gateway that answered for fewer messages than it was given.
            r.status = u"failed"_s;
            r.failureReason = u"No answer from the gateway"_s;
            r.messageId = u"None"_s;
        } else if (const GatewayRecipientReply& g = reply.recipients.at(i); !isAccepted(g)) {
            r.status = u"failed"_s;
            r.failureReason = rejectionReason(g);
            r.messageId = g.messageId;
        } else {
            // The answer g was named in the condition above and is still in scope here. Cost
            // follows acceptance, not delivery: a message taken and then reported failed is
            // charged.
            const SmsDelivery d = gateway.deliveryFor(g, a.phone, campaignKey);
            r.status = d.status;
            r.failureReason = d.failureReason;
            r.messageId = g.messageId;
            r.cost = smsCost(r.renderedBody);
        }
        c.totalCost += r.cost;
        c.recipients.append(std::move(r));
    }
    return c;
}

SmsEstimate estimateSend(const Stores& stores, const QString& schoolId, const QString& templateKey,
                         const SmsGroup& group, const QString& customMessage) {
    const std::optional<SmsBatch> batch =
        prepareSend(stores, schoolId, templateKey, group, customMessage);
    // A send that cannot be prepared gives an estimate of zeros instead of an error.
    return batch ? estimateOf(*batch) : SmsEstimate{};
}

// Makes no credit check, stores nothing and logs nothing: the caller adds the campaign. Until it
// does, nextCampaignNumber gives the same number again.
std::optional<SmsCampaign> buildCampaign(const Stores& stores, const QString& schoolId,
                                         const QString& templateKey, const SmsGroup& group,
                                         const QString& sentBy, const QString& sentAt,
                                         const QString& customMessage, SmsGateway& gateway) {
    const std::optional<SmsBatch> batch =
        prepareSend(stores, schoolId, templateKey, group, customMessage);
    if (!batch)
        return std::nullopt;
    const GatewayReply reply = gateway.sendToGateway(gatewayMessages(*batch));
    if (!reply.failure && reply.recipients.isEmpty())
        return std::nullopt;
    return assembleCampaign(*batch, reply, gateway, nextCampaignNumber(stores), sentBy, sentAt);
}

SmsSendResult sendCampaign(Stores& stores, const QString& schoolId, const QString& templateKey,
                           const SmsGroup& group, const QString& sentBy,
                           const QString& customMessage, SmsGateway& gateway) {
    auto refuse = [](const QString& text) { return SmsSendResult{std::nullopt, text, {}}; };
    if (!templateFor(stores, templateKey))
        return refuse(u"Unknown SMS template."_s);
    // The built-in announcement body is the custom message and the school name, so a blank text
    // would send out little but the name.
    if (templateKey == u"announcement" && customMessage.trimmed().isEmpty())
        return refuse(u"The announcement text is empty."_s);
    const std::optional<SmsBatch> batch =
        prepareSend(stores, schoolId, templateKey, group, customMessage);
    if (!batch)
        return refuse(u"The selected group has no recipients."_s);
    const qint64 needed = estimateOf(*batch).cost;
    const qint64 balance = creditBalance(stores, schoolId);
    // A balance that exactly covers the send is enough. The check comes before the gateway is
    // called, so a refused send reaches nobody.
    if (needed > balance)
        return refuse(u"Insufficient SMS credit: this send needs KES "_s + twoDecimals(needed) +
                      u" but the balance is KES " + twoDecimals(balance) + u". Top up first.");

    const GatewayReply reply = gateway.sendToGateway(gatewayMessages(*batch));
    if (!reply.failure && reply.recipients.isEmpty())
        return refuse(u"Nothing to send."_s);
    // A gateway that took nothing still leaves a campaign behind: its
    // recipients failed with the gateway's reason, and it costs nothing.
    SmsCampaign campaign = assembleCampaign(*batch, reply, gateway, nextCampaignNumber(stores),
                                            sentBy, kReferenceMoment);
    // Stored as a copy, since the log entry and the result still need the campaign; the move into
    // the result has to stay last. Taking the first recipient below is valid because prepareSend
    // refuses an empty group.
    stores.sms.campaigns.prepend(campaign);
    logSmsCampaign(stores, schoolId, campaign.groupLabel, int(campaign.recipients.size()),
                   campaign.recipients.first().renderedBody, sentBy,
                   reply.failure ? u"failed"_s : u"sent"_s);
    SmsSendResult result{std::move(campaign), {}, reply.failure};
    return result;
}

// Numbers its gateway after the highest message id on record, so ids do not repeat from one call
// to the next.
SmsSendResult sendCampaign(Stores& stores, const QString& schoolId, const QString& templateKey,
                           const SmsGroup& group, const QString& sentBy,
                           const QString& customMessage) {
    SimulatedSmsGateway gateway(nextGatewayMessageNumber(stores));
    return sendCampaign(stores, schoolId, templateKey, group, sentBy, customMessage, gateway);
}

// With campaignNumbersUsed at 7 and sms-3 the highest held, the result is 8. Ids of the form
// demo-sms-1 do not begin with sms- and are passed over.
qint64 nextCampaignNumber(const Stores& stores) {
    qint64 highest = std::max<qint64>(0, stores.sms.campaignNumbersUsed);
    for (const SmsCampaign& c : allCampaigns(stores))
        if (const std::optional<qint64> n = campaignNumberOf(c.id))
            highest = std::max(highest, *n);
    return highest + 1;
}

qint64 nextGatewayMessageNumber(const Stores& stores) {
    qint64 highest = std::max<qint64>(0, stores.sms.gatewayNumbersUsed);
    for (const SmsCampaign& c : allCampaigns(stores))
        for (const SmsRecipient& r : c.recipients)
            if (const std::optional<qint64> n = gatewayNumberOf(r.messageId))
                highest = std::max(highest, *n);
    return highest + 1;
}

std::optional<qint64> campaignNumberOf(QStringView id) {
    return numberAfterPrefix(id, kCampaignPrefix);
}

QString campaignIdFor(qint64 number) {
    return kCampaignPrefix.toString() + QString::number(number);
}

// Positions count from 0 in batch order, and the campaign number keeps the ids of two campaigns
// apart.
QString smsRecipientIdFor(qint64 campaignNumber, qsizetype position) {
    return u"smr-"_s + QString::number(campaignNumber) + u'-' + QString::number(position);
}

} // namespace kitabora
