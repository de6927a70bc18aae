#pragma once

#include "client/widgets/badgevariant.h"
#include "core/welfare/conduct.h"

#include <QString>

namespace kitabora {

// The words and looks of the badges the Conduct screen and the student
// panel share.

// "Merit" (neutral) or "Incident" (red).
QString kindLabel(const ConductRecord& r);
BadgeVariant kindVariant(const ConductRecord& r);
// "Sent" (neutral), "Pending" (red) or "Not notified" (outlined).
QString noticeLabel(const ConductRecord& r);
BadgeVariant noticeVariant(const ConductRecord& r);
// "Open" (red) or "Resolved" (neutral).
QString statusLabel(const ConductRecord& r);
BadgeVariant statusVariant(const ConductRecord& r);

} // namespace kitabora
