/*
 * Translates a gateway's later word on a message into a recipient status and writes it to the
 * matching recipient. The search runs over the campaigns of every school and stops at the first
 * recipient with the id, so message ids have to be unique across schools.
 */
#include "core/communication/deliveryreports.h"

#include "core/communication/smscampaigns.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool isFinal(const QString& status) {
    return status == u"delivered" || status == u"failed";
}

} // namespace

std::optional<QString> deliveryStatusOf(QStringView gatewayStatus) {
    struct Word {
        QStringView gateway;
        QStringView status;
    };
    static constexpr Word words[] = {
        {u"Success", u"delivered"}, {u"Delivered", u"delivered"}, {u"Failed", u"failed"},
        {u"Rejected", u"failed"},   {u"Expired", u"failed"},      {u"Sent", u"sent"},
        {u"Submitted", u"sent"},    {u"Buffered", u"sent"},       {u"Queued", u"queued"},
    };
    const QStringView word = gatewayStatus.trimmed();
    for (const Word& w : words)
        if (word.compare(w.gateway, Qt::CaseInsensitive) == 0)
            return w.status.toString();
    return std::nullopt;
}

std::optional<DeliveryUpdate> applyDeliveryReport(Stores& stores, const DeliveryReport& report) {
    const std::optional<QString> status = deliveryStatusOf(report.status);
    // Messages without a gateway id share the id None, so a report carrying it would land on
    // whichever of them came first.
    if (!status || report.messageId.isEmpty() || report.messageId == u"None")
        return std::nullopt;
    allCampaigns(stores); // the demonstration campaigns, when they are still to be built
    for (SmsCampaign& c : stores.sms.campaigns) {
        for (SmsRecipient& r : c.recipients) {
            if (r.messageId != report.messageId)
                continue;
            // A repeated word changes nothing: a second Sent for a recipient already sent comes
            // back with changed false.
            if (!isFinal(r.status) && r.status != *status) {
                r.status = *status;
                if (*status == u"failed") {
                    const QString reason = report.failureReason.trimmed();
                    // A gateway's reason is kept to 200 UTF-16 units.
                    r.failureReason = reason.isEmpty() ? u"DeliveryFailure"_s : reason.left(200);
                } else {
                    r.failureReason.reset();
                }
                return DeliveryUpdate{c.id, r.id, r.status, r.failureReason, true};
            }
            return DeliveryUpdate{c.id, r.id, r.status, r.failureReason, false};
        }
    }
    return std::nullopt;
}

} // namespace kitabora
