#pragma once

#include <QString>

namespace kitabora {

// The one calendar date the system treats as "today", and the moment on it
// that stamps records created by users.
inline const QString kReferenceDate = QStringLiteral("2026-08-13");
inline const QString kReferenceMoment = QStringLiteral("2026-08-13 10:15");
inline const QString kReferenceStamp = QStringLiteral("2026-08-13T10:15:00Z");

} // namespace kitabora
