#pragma once

#include <QString>

#include <functional>

namespace kitabora {

struct AppContext;

// Locks or unlocks a formal assessment in the client store at once and sends
// the change to the school service; a refusal puts the lock back as it was
// and shows why. False when no formal assessment has that id; nothing
// changes and nothing is sent then. `accepted` runs once the service has
// stored the change.
bool setAssessmentLock(AppContext& context, const QString& id, bool locked,
                       std::function<void()> accepted = {});

} // namespace kitabora
