/*
 * Turns a selection of students into one "fee-reminder" campaign and words the toasts for its
 * outcome. The sending, the filing in the stores and the error toast for a refusal are left to
 * sendSmsCampaign.
 */
#include "client/screens/communication/feereminders.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/communication/communicationactions.h"
#include "core/communication/smsmoney.h"

using namespace Qt::StringLiterals;

namespace kitabora {

void sendFeeReminders(AppContext& context, const QStringList& studentIds,
                      std::function<void()> sent, std::function<void()> settled) {
    // customMessage stays empty, so sendSmsCampaign leaves it out of the request.
    SmsSendRequest request;
    request.templateKey = u"fee-reminder"_s;
    request.group = SmsGroup::students(studentIds, feeReminderLabel(int(studentIds.size())));
    Toasts& toasts = context.toasts;
    sendSmsCampaign(
        context, request, u"Reminders not sent"_s,
        [&toasts, sent](const SmsSendOutcome& outcome) {
            // The service answered, but the gateway took nothing. Returning here skips `sent`, so
            // the caller's selection survives for another try; `settled` still follows, because
            // sendSmsCampaign calls it itself.
            if (outcome.gatewayFailure) {
                toasts.error(u"Reminders not sent"_s,
                             *outcome.gatewayFailure + u" Nothing was charged."_s);
                return;
            }
            toasts.success(u"Reminder sent to "_s +
                               QString::number(outcome.campaign.recipients.size()) +
                               u" guardian(s) — KES "_s + twoDecimals(outcome.campaign.totalCost),
                           u"Delivery status is in Communication → SMS. "_s +
                               gatewaySentence(outcome.gateway) + u" SMS credit: KES "_s +
                               twoDecimals(outcome.balance) + u"."_s);
            if (sent)
                sent();
        },
        std::move(settled));
}

} // namespace kitabora
