#pragma once

#include "core/welfare/conductregister.h"

#include <QString>
#include <functional>
#include <optional>

namespace kitabora {

struct AppContext;

// The conduct changes a user makes. Each is made in the stores at once (every
// screen redraws), then sent to the school service; the toast says it is done
// only once the service has stored it, and a refusal puts the register back
// and shows the service's reason. Nothing is sent for a change core refuses.

// Logs the record with the acting user's staff id as reporter; nothing
// without a staff record. The service's id replaces the provisional one.
std::optional<ConductRecord> logConduct(AppContext& context, ConductInput input);
// Closes an open incident in the acting user's name; nothing without a staff record.
std::optional<ConductRecord> resolveConduct(AppContext& context, const QString& recordId);
// Records that the guardian was told; `toastDescription` is what the success
// toast says.
std::optional<ConductRecord> markConductSent(AppContext& context, const QString& recordId,
                                             const QString& toastDescription);

// Sends the record's summary to the student's first guardian by SMS; the
// service marks the notice sent only when its gateway accepted the message.
// Nothing changes here before the service answers: the campaign, the credit
// and the notice are the service's. `settled` runs after either outcome.
void sendConductSms(AppContext& context, const QString& recordId,
                    std::function<void()> settled = {});

// The acting user's staff id, when the user has one.
std::optional<QString> actingStaffId(const AppContext& context);

} // namespace kitabora
