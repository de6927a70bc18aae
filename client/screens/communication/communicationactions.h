#pragma once

#include "core/communication/sms.h"
#include "core/communication/smsgroups.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace kitabora {

struct AppContext;
struct Stores;

// What the Communication screen (and the Finance screen's fee reminders)
// ask of the school service. Every one is a write: the service stores it,
// allocates its ids, and the toasts say "sent" or "added" only after it
// answered.

// The acting user's name, or "Office" without one.
QString senderName(const AppContext& context);

// Logs a composed e-mail or WhatsApp message: in the stores at once, then
// to the service, whose id replaces the provisional one before the success
// toast. Nothing happens for a blank body or an unknown audience (false).
bool composeAndLog(AppContext& context, const QString& channel, const QString& audienceKey,
                   const QString& body);

struct SmsSendRequest {
    QString templateKey;
    SmsGroup group;
    QString customMessage;
};

// The service's answer to a send.
struct SmsSendOutcome {
    SmsCampaign campaign;
    qint64 balance = 0; // cents, after the send
    QString gateway;    // "simulator" or "http"
    std::optional<QString> gatewayFailure;
};

// Asks the service to send. Its campaign and log line enter the stores when
// it answers; then `sent` runs. A refusal is shown as an error toast titled
// `failureTitle` with the service's reason. `settled` runs after either.
void sendSmsCampaign(AppContext& context, const SmsSendRequest& request,
                     const QString& failureTitle, std::function<void(const SmsSendOutcome&)> sent,
                     std::function<void()> settled = {});

// Files what the service answered to a send (its campaign and log line) in
// the stores; returns the campaign. Screens refresh afterwards.
SmsCampaign takeSentCampaign(Stores& stores, const QJsonObject& answer);

// Adds the credit at once and to the service; toasts once it is stored.
void topUpSmsCredit(AppContext& context, qint64 amountCents);

// How a send's toast says where the messages went.
QString gatewaySentence(const QString& gateway);
// "3 delivered, 1 sent, 0 queued, 1 failed."
QString deliveryCounts(const SmsCampaign& campaign);

} // namespace kitabora
