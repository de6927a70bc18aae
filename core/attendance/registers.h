#pragma once

#include "core/attendance/attendance.h"

#include <QStringList>

namespace kitabora {

struct Stores;

// The 20 school days (Monday to Friday) ending on the reference date, oldest first.
QStringList schoolDayWindow();

QList<DailyRegister> dailyRegisters(const Stores& stores, const QString& schoolId);
// Stored per-student records of the school, not the synthesised history.
QList<StudentAttendanceRecord> studentAttendanceRecords(const Stores& stores,
                                                        const QString& schoolId);
// Stored records of the school whose status is "absent" or "excused".
QList<StudentAttendanceRecord> absenceRecords(const Stores& stores, const QString& schoolId);
// The school's registers dated the reference date.
QList<DailyRegister> todayRegisters(const Stores& stores, const QString& schoolId);
// Attending (present + late) over the total of today's registers, one decimal; 0 without any.
double todayAttendanceRate(const Stores& stores, const QString& schoolId);
// Whole percentage of one register row; 0 for a register with total 0.
int registerRate(const DailyRegister& reg);

// attending / count as a percentage with one decimal, halves up.
double attendancePercent(int attending, int count);

} // namespace kitabora
