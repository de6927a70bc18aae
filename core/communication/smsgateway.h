#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace kitabora {

// One message handed to the gateway.
struct GatewayMessage {
    QString phone; // as the gateway should dial it (see gatewayPhone)
    QString text;

    friend bool operator==(const GatewayMessage&, const GatewayMessage&) = default;
};

// The gateway's answer for one message, in the shape of a bulk-SMS reply.
struct GatewayRecipientReply {
    QString number;
    QString status;     // "Success", "InvalidPhoneNumber", ...
    int statusCode = 0; // 101 accepted, 403 invalid number, ...
    QString messageId;  // "None" when the message was not accepted
    QString cost;       // "KES 0.80"

    friend bool operator==(const GatewayRecipientReply&, const GatewayRecipientReply&) = default;
};

struct GatewayReply {
    QString message;                         // "Sent to 2/3 Total Cost: KES 1.60"
    QList<GatewayRecipientReply> recipients; // one per message, in order
    // Set when the gateway could not take the batch at all (unreachable,
    // refused the credentials); then nothing was sent.
    std::optional<QString> failure;

    friend bool operator==(const GatewayReply&, const GatewayReply&) = default;
};

// The 1xx codes mean the gateway took the message.
bool isAccepted(const GatewayRecipientReply& reply);

// What is known of a message's delivery right after the send.
struct SmsDelivery {
    QString status; // "delivered", "sent", "queued" or "failed"
    std::optional<QString> failureReason;

    friend bool operator==(const SmsDelivery&, const SmsDelivery&) = default;
};

// The one place where messages leave. The built-in simulator answers
// without sending anything; a real gateway implements the same two calls.
class SmsGateway {
public:
    virtual ~SmsGateway() = default;
    // One answer entry per message, in order.
    virtual GatewayReply sendToGateway(const QList<GatewayMessage>& messages) = 0;
    // The status a message the gateway accepted starts with. phone is as
    // stored; campaignKey is the template key, "-" and the campaign number.
    virtual SmsDelivery deliveryFor(const GatewayRecipientReply& accepted, const QString& phone,
                                    const QString& campaignKey) const = 0;
    // How the service names this gateway to the client: "simulator" or "http".
    virtual QString kind() const = 0;
};

// Accepts every Kenyan mobile number, rejects the rest, numbers the accepted
// messages "ATXid_" + eight digits from firstMessageNumber on, and draws the
// delivery outcome from the hash.
class SimulatedSmsGateway final : public SmsGateway {
public:
    explicit SimulatedSmsGateway(qint64 firstMessageNumber);
    GatewayReply sendToGateway(const QList<GatewayMessage>& messages) override;
    SmsDelivery deliveryFor(const GatewayRecipientReply& accepted, const QString& phone,
                            const QString& campaignKey) const override;
    QString kind() const override;
    // The number the next accepted message will get.
    qint64 nextMessageNumber() const { return m_next; }

private:
    qint64 m_next;
};

// A stored phone as the gateway dials it: spaces and hyphens removed, and the
// national forms of Kenyan mobile numbers (07… and 01… with nine digits after
// the 0) written with +254. Other texts are only stripped.
QString gatewayPhone(QStringView storedPhone);
// "+254" followed by 7 or 1 and eight more digits, after gatewayPhone.
bool isValidSmsPhone(QStringView storedPhone);

// The simulated delivery outcome: "delivered" for 82 in 100 messages,
// "sent" for 8, "queued" for 5, otherwise "failed", drawn from the hash of
// phone + "|" + campaignKey + "|dlr".
SmsDelivery deliveryOutcome(const QString& phone, const QString& campaignKey);

// Gateway message ids are "ATXid_" + a number of at least eight digits.
std::optional<qint64> gatewayNumberOf(QStringView messageId);
QString gatewayMessageIdFor(qint64 number);

} // namespace kitabora
