#pragma once

#include "core/school/structure.h"

#include <QJsonObject>
#include <functional>

namespace kitabora {

struct AppContext;

// Changes to the school's settings and profile: applied to the stores at
// once, so every screen follows, and sent to the school service, which
// keeps them. `saved` runs once the service has stored the change (where
// the screen says so); a refusal puts the stores back and says why.

// `updated` is the school's settings with only the members `payload` names
// changed; the service changes the same members and nothing else.
void changeSchoolSettings(AppContext& context, const SchoolSettings& updated,
                          const QJsonObject& payload, const QString& failureTitle,
                          std::function<void()> saved);
void saveSchoolProfile(AppContext& context, const School& profile, std::function<void()> saved);

} // namespace kitabora
