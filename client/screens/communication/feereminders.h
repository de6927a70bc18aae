#pragma once

#include <QStringList>
#include <functional>

namespace kitabora {

struct AppContext;

// The fee reminders of the Finance screen's Arrears tab: one "fee-reminder"
// SMS to the first guardian of each selected student, labelled "Fee arrears
// — 3 selected students", sent by the school service. On success the
// stores hold the campaign, the toast "Reminder sent to …" shows, and then
// `sent` runs (the Arrears tab clears its selection there). A refusal shows
// the error toast "Reminders not sent" with the service's reason; a gateway
// that took nothing shows it with the gateway's reason. `settled` runs after
// any answer (to enable the button again).
void sendFeeReminders(AppContext& context, const QStringList& studentIds,
                      std::function<void()> sent = {}, std::function<void()> settled = {});

} // namespace kitabora
