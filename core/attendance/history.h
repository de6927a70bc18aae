#pragma once

#include "core/attendance/attendance.h"

#include <QStringList>

namespace kitabora {

struct Stores;

// The schools that carry synthesised histories, in the order they are walked.
QStringList historySchools();
// The days an illness kept the impacted students of the school away; none elsewhere.
QStringList impactDates(const QString& schoolId);
// About one student in five belongs to the illness-impacted group.
bool isAttendanceImpacted(const QString& studentId);

// The student's records over the attendance window, stored where present and
// synthesised otherwise, oldest first; only records of the asked school.
// Empty for a student without history (inactive, other schools, admitted
// after the histories were built).
QList<StudentAttendanceRecord>
studentAttendanceHistory(const Stores& stores, const QString& schoolId, const QString& studentId);
// Dates of the history's absent or excused days, oldest first.
QStringList studentAbsenceDates(const Stores& stores, const QString& schoolId,
                                const QString& studentId);
// Present or late days over the history, one decimal; 100 without history.
double studentAttendanceRate(const Stores& stores, const QString& schoolId,
                             const QString& studentId);

} // namespace kitabora
