#pragma once

#include "server/storage/database.h"

namespace kitabora {

enum class LockOutcome { Stored, UnknownAssessment, TeacherCreated, Failed };

// Sets the school-wide lock of one of the school's formal assessments, in one
// transaction. Teacher-created assessments carry no school-wide lock.
LockOutcome storeAssessmentLock(Database& database, const QString& schoolId,
                                const QString& assessmentId, bool locked, QString* error);

} // namespace kitabora
