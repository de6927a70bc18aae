#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace kitabora {

struct Stores;

// What a gateway reports, after the send, of one message it accepted.
struct DeliveryReport {
    QString messageId;     // the id the gateway gave the message when it accepted it
    QString status;        // the gateway's word: "Success", "Failed", "Rejected", "Sent", ...
    QString failureReason; // the gateway's reason when the message failed; may be empty

    friend bool operator==(const DeliveryReport&, const DeliveryReport&) = default;
};

// The recipient status a gateway's word stands for: "delivered" for
// "Success" (or "Delivered"), "failed" for "Failed", "Rejected" and
// "Expired", "sent" for "Sent", "Submitted" and "Buffered", "queued" for
// "Queued". Words compare without case; nothing for any other word.
std::optional<QString> deliveryStatusOf(QStringView gatewayStatus);

struct DeliveryUpdate {
    QString campaignId;
    QString recipientId;
    QString status; // the recipient's status after the report
    std::optional<QString> failureReason;
    bool changed = false; // false when the recipient already had a final status

    friend bool operator==(const DeliveryUpdate&, const DeliveryUpdate&) = default;
};

// Puts the report on the recipient that carries its message id: the status
// and, for a failure, the reason ("DeliveryFailure" when the gateway gives
// none). Reports may arrive out of order, so a recipient already
// "delivered" or "failed" keeps that. The charge stays: the gateway took
// the message. Nothing when no recipient has the id or the word is unknown.
std::optional<DeliveryUpdate> applyDeliveryReport(Stores& stores, const DeliveryReport& report);

} // namespace kitabora
