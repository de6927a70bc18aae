#pragma once

#include "core/access/users.h"
#include "server/http/smsgatewaysettings.h"
#include "server/http/writedispatcher.h"

#include <functional>
#include <memory>

namespace kitabora {

class SmsGateway;

// The gateway of one send. The simulator numbers the messages it accepts
// from firstMessageNumber on.
using SmsGatewayFactory = std::function<std::unique_ptr<SmsGateway>(qint64 firstMessageNumber)>;
SmsGatewayFactory smsGatewayFactory(const SmsGatewaySettings& settings);

// How a send names the acting user: their name, or "Office" without one.
QString senderName(const AppUser& user);

// "messages" {channel: "Email" | "WhatsApp", audience, body}: a message
// logged as sent by the acting user, for holders of
// "action:compose-message"; answers {entry} with the service's id.
WriteKind composeMessageWrite();

// "sms-campaigns" {templateKey, group, customMessage}: the service renders,
// checks the credit and hands the messages to its gateway, for holders of
// "action:compose-message"; answers {campaign, logEntry, balance, gateway,
// gatewayFailure} or a 409 with the refusal's text.
WriteKind smsCampaignWrite(SmsGatewayFactory gateways);

// "sms-top-ups" {amount} (shillings, up to two decimals): credit bought by
// the principal or the bursar; answers {balance}.
WriteKind smsTopUpWrite();

// Not a kind clients may post: a gateway's delivery report {messageId,
// status, failureReason}, applied for the school whose message it names.
WriteKind deliveryReportWrite();

} // namespace kitabora
