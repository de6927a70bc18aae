/*
 * Serves staff attendance from the store and, if the synthesiser is on and nothing was loaded,
 * fills it on the first read. The fill makes one record per staff member and window day for the
 * history schools, with status and times derived from hashes of staff id and date. Reads for a
 * single day filter that same list, so they trigger the fill too.
 */
#include "core/attendance/staffattendance.h"

#include "core/attendance/history.h"
#include "core/attendance/registers.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/hash.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr const char16_t* kLateReasons[] = {u"Traffic on Waiyaki Way", u"Matatu strike",
                                            u"Heavy rain", u"School errand in town",
                                            u"Personal emergency"};

StaffAttendanceRecord checkIn(const StaffMember& m, const QString& date, int expected,
                              bool habitual) {
    const QString key = m.id + u'-' + date;
    StaffAttendanceRecord r;
    r.id = u"sfa-"_s + key;
    r.schoolId = m.schoolId;
    r.date = date;
    r.staffId = m.id;
    r.staffName = m.name;
    r.department = m.department;
    // Leave is settled before the hash, so a member on leave is excused on every window day and
    // has no check-in or check-out.
    if (m.status == u"on-leave") {
        r.status = u"excused"_s;
        r.reason = u"On approved leave"_s;
        return r;
    }
    // One value decides the day: below 3 is absent, then 3 to 44 is late for a habitual latecomer
    // but 3 to 7 for others. g = 20 is thus late for the first and present for the second.
    const std::uint32_t g = hashText(key) % 100;
    if (g < 3) {
        r.status = u"absent"_s;
        r.reason = u"No show — uncommunicated"_s;
        return r;
    }
    const bool late = (habitual && g < 45) || (!habitual && g < 8);
    // Times are minutes since midnight. With an expected start of 480 (08:00), a pick of 10 gives
    // 08:10 when late and 07:50 when not.
    const int arrival = late ? expected + pickInRange(QString(key + u"-l"), 5, 45)
                             : expected - pickInRange(QString(key + u"-e"), 2, 30);
    r.checkIn = timeOfDay(arrival);
    // 990 is 16:30, so check-out falls between then and 17:30, whatever the arrival was.
    r.checkOut = timeOfDay(990 + pickInRange(QString(key + u"-o"), 0, 60));
    r.status = late ? u"late"_s : u"present"_s;
    if (late)
        r.reason = QString::fromUtf16(pickFromList(QString(key + u"-r"), kLateReasons));
    return r;
}

QList<StaffAttendanceRecord> synthesiseStaffAttendance(const Stores& stores) {
    const QStringList window = schoolDayWindow();
    QList<StaffAttendanceRecord> out;
    for (const QString& schoolId : historySchools()) {
        const int expected = minutesOfDay(schoolSettings(stores, schoolId).expectedStartTime);
        for (const StaffMember& m : staffOf(stores, schoolId)) {
            // Hashed from the id without a date, so the habit stays the same over the whole
            // window.
            const bool habitual = hashText(QString(m.id + u"-habit")) % 100 < 22;
            for (const QString& date : window)
                out.append(checkIn(m, date, expected, habitual));
        }
    }
    return out;
}

} // namespace

const QList<StaffAttendanceRecord>& staffAttendanceRecords(const Stores& stores) {
    const AttendanceStore& st = stores.attendance;
    // Once filled, by a load or by the synthesiser, the store stays as it is.
    if (!st.staffRecordsBuilt) {
        // Set even with the synthesiser off, so turning it on after this read adds nothing.
        st.staffRecordsBuilt = true;
        if (st.synthesiserEnabled)
            st.staffRecords += synthesiseStaffAttendance(stores);
    }
    return st.staffRecords;
}

QList<StaffAttendanceRecord> staffAttendanceToday(const Stores& stores, const QString& schoolId) {
    QList<StaffAttendanceRecord> out;
    for (const StaffAttendanceRecord& r : staffAttendanceRecords(stores))
        if (r.schoolId == schoolId && r.date == kReferenceDate)
            out.append(r);
    return out;
}

} // namespace kitabora
