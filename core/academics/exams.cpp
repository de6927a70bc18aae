/*
 * Builds the key that joins a sitting and a room, in that order.
 */
#include "core/academics/exams.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QString invigilatorKey(const QString& sittingId, const QString& roomId) {
    return sittingId + u'|' + roomId;
}

} // namespace kitabora
