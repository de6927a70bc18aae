/*
 * Reads the stored registers and student records by school and turns their counts into
 * percentages. It also defines the window of school days that the history and staff synthesisers
 * walk. Late students count as attending in the rates, and "today" means the fixed reference date,
 * not the system clock.
 */
#include "core/attendance/registers.h"

#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/records.h"

#include <QDateTime>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr int kWindowDays = 20;

bool isAbsence(const StudentAttendanceRecord& r) {
    return r.status == u"absent" || r.status == u"excused";
}

} // namespace

QStringList schoolDayWindow() {
    // Stepping at noon UTC keeps every step on its own calendar date.
    QDateTime day(parseDate(kReferenceDate), QTime(12, 0), Qt::UTC);
    QStringList days;
    // Walks back from the reference date until enough weekdays are found, prepending each so the
    // list ends up oldest first. Qt numbers Monday 1 and Sunday 7, so <= 5 drops weekends;
    // holidays are not considered.
    while (days.size() < kWindowDays) {
        if (day.date().dayOfWeek() <= 5)
            days.prepend(dateText(day.date()));
        day = day.addDays(-1);
    }
    return days;
}

QList<DailyRegister> dailyRegisters(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.attendance.registers, schoolId);
}

QList<StudentAttendanceRecord> studentAttendanceRecords(const Stores& stores,
                                                        const QString& schoolId) {
    return ofSchool(stores.attendance.studentRecords, schoolId);
}

QList<StudentAttendanceRecord> absenceRecords(const Stores& stores, const QString& schoolId) {
    QList<StudentAttendanceRecord> out;
    for (const StudentAttendanceRecord& r : stores.attendance.studentRecords)
        if (r.schoolId == schoolId && isAbsence(r))
            out.append(r);
    return out;
}

QList<DailyRegister> todayRegisters(const Stores& stores, const QString& schoolId) {
    QList<DailyRegister> out;
    for (const DailyRegister& r : stores.attendance.registers)
        if (r.schoolId == schoolId && r.date == kReferenceDate)
            out.append(r);
    return out;
}

// Sums the counts before dividing, so large classes weigh more than they would in an average of
// class rates. The sch-nhh demonstration rows give 315 of 327, which is 96.3.
double todayAttendanceRate(const Stores& stores, const QString& schoolId) {
    int total = 0;
    int attending = 0;
    for (const DailyRegister& r : stores.attendance.registers)
        if (r.schoolId == schoolId && r.date == kReferenceDate) {
            total += r.total;
            attending += r.present + r.late;
        }
    return attendancePercent(attending, total);
}

int registerRate(const DailyRegister& reg) {
    // Dividing by a zero total would give NaN or infinity, and converting those to int is
    // undefined.
    if (reg.total == 0)
        return 0;
    // Adding 0.5 before floor() rounds halves up: 37 of 38 is 97.37, which becomes 97.
    return int(std::floor(double(reg.present + reg.late) / reg.total * 100 + 0.5));
}

double attendancePercent(int attending, int count) {
    if (count == 0)
        return 0;
    // Scaling by 1000 and dividing by 10 after rounding keeps one decimal: 37 of 38 gives 973.68,
    // then 974, then 97.4.
    return std::floor(double(attending) / count * 1000 + 0.5) / 10;
}

} // namespace kitabora
