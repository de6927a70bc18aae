#pragma once

#include "client/widgets/badgevariant.h"

#include <QString>

namespace kitabora {

class Badge;

// "Today", or the days and "d old": outlined up to 2 days, grey up to 7, red beyond.
QString ageText(int days);
BadgeVariant ageVariant(int days);
Badge* ageBadge(int days);

// "Exact" grey, "Likely" outlined, "Weak" red.
BadgeVariant confidenceVariant(const QString& confidence);
Badge* confidenceBadge(const QString& confidence);

} // namespace kitabora
