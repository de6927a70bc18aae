#pragma once

#include <QString>

namespace kitabora {

struct AppContext;

// Locks or unlocks a formal assessment in the client store at once, then
// mirrors the new state to the service without waiting: whatever the service
// answers, the local state stands. False when no formal assessment has that
// id; nothing changes and nothing is sent then.
bool setAssessmentLock(AppContext& context, const QString& id, bool locked);

} // namespace kitabora
