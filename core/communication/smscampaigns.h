#pragma once

#include "core/communication/sms.h"
#include "core/communication/smsgateway.h"
#include "core/communication/smsgroups.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kitabora {

struct Stores;
struct AppUser;

// What a send would cost before it is made; money in cents.
struct SmsEstimate {
    int recipients = 0;
    qint64 cost = 0; // every rendered text counted, rejected numbers included
    std::optional<QString> firstText;

    friend bool operator==(const SmsEstimate&, const SmsEstimate&) = default;
};

// The rendered messages of one send, before they go to the gateway.
struct SmsBatch {
    QString schoolId;
    QString templateKey;
    QString templateName;
    QString groupLabel;
    QList<SmsAddressee> addressees;
    QStringList texts; // one per addressee

    friend bool operator==(const SmsBatch&, const SmsBatch&) = default;
};

// Either the stored campaign or the reason nothing was sent.
struct SmsSendResult {
    std::optional<SmsCampaign> campaign;
    QString refusal;
    // Set when the gateway took nothing (unreachable, refused the
    // credentials): the campaign is stored with every recipient failed for
    // this reason, and costs nothing.
    std::optional<QString> gatewayFailure;

    bool sent() const { return campaign.has_value(); }
};

inline constexpr qint64 kMaxSmsTopUpCents = 100'000'000'000; // KES 1,000,000,000

// Every school's campaigns in store order. The demonstration schools' first
// campaigns are built here on first use, when the store asks for them.
const QList<SmsCampaign>& allCampaigns(const Stores& stores);
// The school's campaigns, latest sentAt first.
QList<SmsCampaign> campaignsFor(const Stores& stores, const QString& schoolId);

// Buying SMS credit is the principal's or the bursar's decision.
bool canTopUpSmsCredit(const AppUser* user);

// Opening credit + top-ups - the school's campaign totals, in cents.
qint64 creditBalance(const Stores& stores, const QString& schoolId);
// Adds amountCents when it is above 0 (and not absurdly large), then
// returns the balance.
qint64 topUpCredit(Stores& stores, const QString& schoolId, qint64 amountCents);

// Renders the template for every recipient of the group; nothing when the
// template, the school or its current term is missing, or the group is empty.
std::optional<SmsBatch> prepareSend(const Stores& stores, const QString& schoolId,
                                    const QString& templateKey, const SmsGroup& group,
                                    const QString& customMessage);
QList<GatewayMessage> gatewayMessages(const SmsBatch& batch);
SmsEstimate estimateOf(const SmsBatch& batch);
// The campaign numbered campaignNumber from the batch and the gateway's reply.
SmsCampaign assembleCampaign(const SmsBatch& batch, const GatewayReply& reply,
                             const SmsGateway& gateway, qint64 campaignNumber,
                             const QString& sentBy, const QString& sentAt);

SmsEstimate estimateSend(const Stores& stores, const QString& schoolId, const QString& templateKey,
                         const SmsGroup& group, const QString& customMessage);

// Sends through the gateway and returns the campaign without storing it;
// nothing when there is nothing to send or the gateway answered for no
// message. A gateway that failed as a whole gives a campaign whose
// recipients all failed for its reason.
std::optional<SmsCampaign> buildCampaign(const Stores& stores, const QString& schoolId,
                                         const QString& templateKey, const SmsGroup& group,
                                         const QString& sentBy, const QString& sentAt,
                                         const QString& customMessage, SmsGateway& gateway);

// Checks, sends, stores the campaign first, logs it and charges the credit
// by what the gateway accepted. A refusal changes nothing. A gateway that
// failed as a whole leaves the campaign stored with every recipient failed,
// charged nothing, and logged as "failed".
SmsSendResult sendCampaign(Stores& stores, const QString& schoolId, const QString& templateKey,
                           const SmsGroup& group, const QString& sentBy,
                           const QString& customMessage, SmsGateway& gateway);
// The same through the built-in simulator.
SmsSendResult sendCampaign(Stores& stores, const QString& schoolId, const QString& templateKey,
                           const SmsGroup& group, const QString& sentBy,
                           const QString& customMessage);

// Ids made here: campaigns "sms-" + number, recipients "smr-" + number + "-"
// + position, gateway messages "ATXid_" + number. Each next number follows
// the highest one stored (any school, or the store's numbers used elsewhere)
// and is 1 when there is none.
qint64 nextCampaignNumber(const Stores& stores);
qint64 nextGatewayMessageNumber(const Stores& stores);
std::optional<qint64> campaignNumberOf(QStringView id);
QString campaignIdFor(qint64 number);
QString smsRecipientIdFor(qint64 campaignNumber, qsizetype position);

} // namespace kitabora
