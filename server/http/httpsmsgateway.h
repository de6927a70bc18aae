#pragma once

#include "core/communication/smsgateway.h"
#include "server/http/smsgatewaysettings.h"

namespace kitabora {

// Hands messages to a bulk-SMS HTTP API: one form POST per distinct text
// (username, comma-separated numbers, message, sender id; the key in the
// apiKey header), answered with {"SMSMessageData": {"Message",
// "Recipients": [{"number", "status", "statusCode", "messageId", "cost"}]}}.
// Numbers that fail the Kenyan mobile check are rejected here, as the
// simulator does, without being sent. A batch the gateway does not answer
// fails for its reason; when no batch got through the whole send failed.
class HttpSmsGateway final : public SmsGateway {
public:
    explicit HttpSmsGateway(SmsGatewaySettings settings);

    GatewayReply sendToGateway(const QList<GatewayMessage>& messages) override;
    // Accepted messages start "queued" (status codes 100 and 102) or "sent";
    // the gateway's delivery reports say the rest.
    SmsDelivery deliveryFor(const GatewayRecipientReply& accepted, const QString& phone,
                            const QString& campaignKey) const override;
    QString kind() const override;

private:
    SmsGatewaySettings m_settings;
};

} // namespace kitabora
