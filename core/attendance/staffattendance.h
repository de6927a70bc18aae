#pragma once

#include "core/attendance/attendance.h"

namespace kitabora {

struct Stores;

// The staff attendance store. Until a load brings staff records, the first
// read fills it with the demonstration schools' check-ins over the window.
const QList<StaffAttendanceRecord>& staffAttendanceRecords(const Stores& stores);
// The school's staff records dated the reference date.
QList<StaffAttendanceRecord> staffAttendanceToday(const Stores& stores, const QString& schoolId);

} // namespace kitabora
