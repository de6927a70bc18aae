/*
 * Checks registers, student histories and staff check-ins on the demonstration data. Attendance
 * comes from two sources, records held in the store and days synthesised for the demonstration
 * schools, and most tests settle which one wins on a given day and who gets a history at all.
 * Synthesised data is built once and marked by flags in the attendance store, so tests add their
 * records before asking for a history, or reset a flag to see its effect. The remaining tests
 * cover the rates and their rounding, and that a client loaded through the bootstrap payload shows
 * the same figures.
 */
#include "core/attendance/attendancedemo.h"
#include "core/attendance/history.h"
#include "core/attendance/registers.h"
#include "core/attendance/staffattendance.h"
#include "core/people/students.h"
#include "core/school/reference.h"
#include "core/store/bootstrap.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/hash.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;
const QString kMpa = u"sch-mpa"_s;

// The usual starting point of the tests below. Each call returns its own Stores object, so a test
// may add or replace records freely.
Stores demonstrationStores() {
    Stores stores = Stores::demonstration();
    addDemonstrationAttendance(stores);
    return stores;
}

// The total is passed in and not added up from the counts, so a test can state any combination,
// including 0. School and class are fixed, so these registers count for the first school only.
DailyRegister reg(const QString& date, int present, int absent, int late, int total) {
    return {u"reg-x"_s, kNhh,   date, u"Form 4"_s, u"4 North"_s,
            present,    absent, late, total,       u"Grace Achieng"_s};
}

// Copies name, class and stream from the student, so the result can be compared as a whole with
// what the history returns. The "sar-" prefix matters: a test below uses it to tell stored days
// from synthesised ones, whose ids start with "sat-gen-".
StudentAttendanceRecord stored(const Student& s, const QString& date, const QString& status,
                               const QString& reason) {
    return {u"sar-test-"_s + s.id + u'-' + date,
            s.schoolId,
            date,
            s.id,
            s.name,
            s.className,
            s.stream,
            status,
            reason};
}

// The first active student of the school that matches.
Student activeStudent(const Stores& stores, const QString& schoolId,
                      const std::function<bool(const Student&)>& pick) {
    for (const Student& s : studentsOf(stores, schoolId))
        if (s.status == u"active" && pick(s))
            return s;
    // With no match the result is a default Student, recognisable by its empty id.
    return {};
}

QStringList datesOf(const QList<StudentAttendanceRecord>& records) {
    QStringList out;
    for (const StudentAttendanceRecord& r : records)
        out << r.date;
    return out;
}

} // namespace

class TestAttendance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The service holds the demonstration registers and records as
    // bootstrap tables; a client that signed in and loaded them shows the
    // figures of one that loaded nothing, histories included.
    void signedInClientShowsTheSameFigures_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::newRow("secondary") << kNhh;
        QTest::newRow("primary") << kMpa;
    }
    void signedInClientShowsTheSameFigures() {
        QFETCH(QString, schoolId);
        const Stores demo = Stores::demonstration();
        Stores client = Stores::demonstration();
        // A result that tests as false is the success case here.
        QVERIFY(!applyBootstrap(client, bootstrapPayload(demo, schoolId)));
        QCOMPARE(dailyRegisters(client, schoolId), dailyRegisters(demo, schoolId));
        QCOMPARE(studentAttendanceRecords(client, schoolId),
                 studentAttendanceRecords(demo, schoolId));
        // The qualification is needed because this class has a test slot of the same name, which
        // hides the free function inside its members.
        QCOMPARE(kitabora::todayAttendanceRate(client, schoolId),
                 kitabora::todayAttendanceRate(demo, schoolId));
        QCOMPARE(staffAttendanceToday(client, schoolId), staffAttendanceToday(demo, schoolId));
        // Counts the students compared, so that an empty student list cannot let the loop pass
        // without checking anything.
        int checked = 0;
        for (const Student& s : studentsOf(demo, schoolId)) {
            QCOMPARE(studentAttendanceHistory(client, schoolId, s.id),
                     studentAttendanceHistory(demo, schoolId, s.id));
            QCOMPARE(studentAttendanceRate(client, schoolId, s.id),
                     studentAttendanceRate(demo, schoolId, s.id));
            ++checked;
        }
        QVERIFY(checked > 20);
    }

    void windowHoldsTwentySchoolDaysEndingToday() {
        const QStringList window = schoolDayWindow();
        // Counting weekdays from Friday 17 July gives 1, then 5 in each of the three following
        // weeks makes 16, and Monday 10 to Thursday 13 August makes 20.
        QCOMPARE(window.size(), 20);
        QCOMPARE(window.first(), u"2026-07-17"_s);
        QCOMPARE(window.last(), kReferenceDate);
        for (qsizetype i = 0; i < window.size(); ++i) {
            // Qt numbers the days from Monday as 1, so up to 5 means a weekday. The dates are
            // written year first, which lets the comparison below order them as plain strings.
            QVERIFY2(parseDate(window.at(i)).dayOfWeek() <= 5, qPrintable(window.at(i)));
            if (i > 0)
                QVERIFY(window.at(i - 1) < window.at(i));
        }
        QVERIFY(!window.contains(u"2026-08-08"_s)); // a Saturday
    }

    void demonstrationSetCountsAndDates() {
        const Stores stores = demonstrationStores();
        QCOMPARE(dailyRegisters(stores, kNhh).size(), 8);
        QCOMPARE(dailyRegisters(stores, kMpa).size(), 3);
        for (const DailyRegister& r : stores.attendance.registers)
            QCOMPARE(r.date, kReferenceDate);
        QCOMPARE(stores.attendance.studentRecords.size(), 16);
        for (const StudentAttendanceRecord& r : stores.attendance.studentRecords)
            QVERIFY(r.date == kReferenceDate || r.date == u"2026-08-12");
        for (const StudentAttendanceRecord& r : absenceRecords(stores, kNhh)) {
            QCOMPARE(r.schoolId, kNhh);
            QVERIFY(r.status == u"absent" || r.status == u"excused");
        }
        // The exact count also shows that the loop above had records to look at.
        QCOMPARE(absenceRecords(stores, kNhh).size(), 4);
    }

    // Each entry gives a set of registers and the school's rate for the day as a percentage with
    // one decimal.
    void todayAttendanceRate_data() {
        QTest::addColumn<QList<DailyRegister>>("registers");
        QTest::addColumn<double>("rate");
        // 36 present and 1 late make 37, and 37 of 38 is 97.37 percent, shown as 97.4.
        QTest::newRow("37 attending of 38 rounds to 97.4")
            << QList<DailyRegister>{reg(kReferenceDate, 36, 1, 1, 38)} << 97.4;
        QTest::newRow("late students count as attending")
            << QList<DailyRegister>{reg(kReferenceDate, 30, 0, 10, 40)} << 100.0;
        // 9 and 20 present make 29 of 40, which is 72.5. Averaging the two registers' own rates,
        // 90 and 66.7, would give about 78.3 instead.
        QTest::newRow("registers are summed before dividing")
            << QList<DailyRegister>{reg(kReferenceDate, 9, 1, 0, 10),
                                    reg(kReferenceDate, 20, 10, 0, 30)}
            << 72.5;
        // 1 of 8 is exactly 12.5 and keeps its decimal here, whereas registerRate turns the same
        // figures into 13.
        QTest::newRow("halves round up")
            << QList<DailyRegister>{reg(kReferenceDate, 1, 7, 0, 8)} << 12.5;
        // Only the 19 of 20 from the reference date count. Including the other register would give
        // 19 of 60, about 31.7.
        QTest::newRow("other days are not today")
            << QList<DailyRegister>{reg(u"2026-08-12"_s, 0, 40, 0, 40),
                                    reg(kReferenceDate, 19, 1, 0, 20)}
            << 95.0;
        QTest::newRow("no register today") << QList<DailyRegister>{} << 0.0;
        // The sum of totals is 0 here, so the rate must be 0 without a division.
        QTest::newRow("a register with total 0 adds nothing")
            << QList<DailyRegister>{reg(kReferenceDate, 0, 0, 0, 0)} << 0.0;
    }
    void todayAttendanceRate() {
        QFETCH(QList<DailyRegister>, registers);
        QFETCH(double, rate);
        Stores stores = Stores::demonstration();
        // Replaces the whole list, so the table alone decides the figures.
        stores.attendance.registers = registers;
        QCOMPARE(kitabora::todayAttendanceRate(stores, kNhh), rate);
        // reg() files everything under the first school, so the second has no register and its
        // rate must stay 0.
        QCOMPARE(kitabora::todayAttendanceRate(stores, kMpa), 0.0);
    }

    void registerRowRate_data() {
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("late");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("rate");
        QTest::newRow("37 of 38") << 36 << 1 << 38 << 97;
        // 1 of 8 is 12.5 percent, and whole percentages round the half up to 13.
        QTest::newRow("half rounds up") << 1 << 0 << 8 << 13;
        QTest::newRow("total 0 shows 0") << 0 << 0 << 0 << 0;
    }
    void registerRowRate() {
        QFETCH(int, present);
        QFETCH(int, late);
        QFETCH(int, total);
        QFETCH(int, rate);
        QCOMPARE(registerRate(reg(kReferenceDate, present, 0, late, total)), rate);
    }

    void storedRecordsReplaceSynthesisedDays() {
        Stores stores = demonstrationStores();
        const Student s = activeStudent(stores, kNhh, [](const Student&) { return true; });
        QVERIFY(!s.id.isEmpty());
        // 21 July lies inside the window and the 10 July record below lies before it, which begins
        // on 17 July. Both are stored before the first request for a history.
        const StudentAttendanceRecord inWindow =
            stored(s, u"2026-07-21"_s, u"excused"_s, u"Sports trip"_s);
        stores.attendance.studentRecords.append(inWindow);
        stores.attendance.studentRecords.append(
            stored(s, u"2026-07-10"_s, u"absent"_s, u"Before the window"_s));

        const QList<StudentAttendanceRecord> history = studentAttendanceHistory(stores, kNhh, s.id);
        // The history has exactly the dates of the window, one each and in order, so the stored
        // day replaced a synthesised one instead of adding to it, and 10 July was left out.
        QCOMPARE(datesOf(history), schoolDayWindow());
        // 17, 20 and 21 July are the first three school days, so the stored record is at index 2.
        // All its fields are compared, the reason included.
        QCOMPARE(history.at(2), inWindow);
        QVERIFY(studentAbsenceDates(stores, kNhh, s.id).contains(u"2026-07-21"_s));
        QVERIFY(!studentAbsenceDates(stores, kNhh, s.id).contains(u"2026-07-10"_s));
        for (const StudentAttendanceRecord& r : history) {
            if (r.date == u"2026-07-21")
                continue;
            // The demonstration records of today and yesterday are stored ones too.
            const bool storedDay = r.id.startsWith(u"sar-");
            // A day is either stored or synthesised, so exactly one of the two id prefixes
            // applies.
            QCOMPARE(r.id.startsWith(u"sat-gen-" + s.id), !storedDay);
        }
        // Another school asks for the same student: nothing of this school shows.
        QVERIFY(studentAttendanceHistory(stores, kMpa, s.id).isEmpty());
    }

    void impactedStudentsMissTheSchoolsImpactDays() {
        Stores stores = demonstrationStores();
        const Student s = activeStudent(
            stores, kNhh, [](const Student& x) { return isAttendanceImpacted(x.id); });
        // Without an impacted student the history would be empty and the loop below would check
        // nothing.
        QVERIFY2(!s.id.isEmpty(), "the demonstration register has an impacted student");
        // One impact day gets a stored "present" record, to show that a stored record also beats
        // the extended absence.
        const QString keptDay = impactDates(kNhh).at(1);
        stores.attendance.studentRecords.append(stored(s, keptDay, u"present"_s, QString()));

        for (const StudentAttendanceRecord& r : studentAttendanceHistory(stores, kNhh, s.id)) {
            const bool impactDay = impactDates(kNhh).contains(r.date);
            // This case has to come first, because keptDay is an impact day as well and would
            // otherwise be expected absent.
            if (r.date == keptDay) {
                QCOMPARE(r.status, u"present"_s);
            } else if (impactDay) {
                QCOMPARE(r.status, u"absent"_s);
                QCOMPARE(r.reason, u"Illness — extended absence"_s);
            } else if (r.id.startsWith(u"sat-gen-")) {
                // Never habitual: only the 2 % chance of an ordinary absence applies.
                const bool absent = hashText(QString(s.id + u'-' + r.date)) % 100 < 2;
                QCOMPARE(r.status == u"absent", absent);
                QVERIFY(r.reason != u"Illness — extended absence"_s);
            }
        }
    }

    void studentsWithoutHistoryHaveFullAttendance() {
        Stores stores = demonstrationStores();
        const QString inactive = u"stu-003"_s; // suspended
        // This first request also builds the histories, before the new student is admitted below.
        QVERIFY(studentAttendanceHistory(stores, kNhh, inactive).isEmpty());
        // A student without any history counts as 100, unlike a school without a register, whose
        // rate is 0.
        QCOMPARE(studentAttendanceRate(stores, kNhh, inactive), 100.0);

        const Student admitted =
            admitStudent(stores, {kNhh, u"New Learner"_s, u"NHH/2026/099"_s, u"F"_s, u"Form 1"_s,
                                  u"1 North"_s, u"Parent"_s, u"+254 700 000 000"_s, u"Mother"_s});
        // The histories were built before the admission, so the new student is not in them yet and
        // falls back to full attendance.
        QVERIFY(studentAttendanceHistory(stores, kNhh, admitted.id).isEmpty());
        QCOMPARE(studentAttendanceRate(stores, kNhh, admitted.id), 100.0);

        // Only a rebuild (as after a load) gives the new student a history.
        stores.attendance.historiesBuilt = false;
        // Clearing the flag makes the next request build the histories again, now with the new
        // student and one record for each of the 20 school days.
        QCOMPARE(studentAttendanceHistory(stores, kNhh, admitted.id).size(), 20);
    }

    void studentRateCountsPresentAndLateDays() {
        Stores stores = demonstrationStores();
        const Student s = activeStudent(stores, kMpa, [](const Student&) { return true; });
        const QStringList window = schoolDayWindow();
        for (qsizetype i = 0; i < window.size(); ++i) {
            // Splits the 20 days into 3 absent, 2 excused, 4 late and 11 present.
            const QString status = i < 3   ? u"absent"_s
                                   : i < 5 ? u"excused"_s
                                   : i < 9 ? u"late"_s
                                           : u"present"_s;
            // Prepending places these records ahead of any demonstration record for the same
            // student and day.
            stores.attendance.studentRecords.prepend(stored(s, window.at(i), status, QString()));
        }
        // 4 late and 11 present days make 15 of 20, which is 75 percent.
        QCOMPARE(studentAttendanceRate(stores, kMpa, s.id), 75.0);
        // Absent and excused days both count as absences, which gives the first five days. They
        // come back in window order although prepending stored them in reverse.
        QCOMPARE(studentAbsenceDates(stores, kMpa, s.id), window.mid(0, 5));
    }

    void onlyTheDemonstrationSchoolsGetHistories() {
        Stores stores = demonstrationStores();
        for (const QString& schoolId : historySchools())
            for (const Student& s : studentsOf(stores, schoolId))
                QCOMPARE(studentAttendanceHistory(stores, schoolId, s.id).size(),
                         s.status == u"active" ? 20 : 0);

        // The same records without the demonstration switch: nothing is synthesised.
        Stores plain = Stores::demonstration();
        // Resets the whole attendance store, its flags included. Only the student records are then
        // copied back, so records alone do not turn synthesis on.
        plain.attendance = AttendanceStore{};
        plain.attendance.studentRecords = stores.attendance.studentRecords;
        const Student s = activeStudent(plain, kNhh, [](const Student&) { return true; });
        QVERIFY(studentAttendanceHistory(plain, kNhh, s.id).isEmpty());
        QVERIFY(staffAttendanceRecords(plain).isEmpty());
    }

    void staffCheckInsOverTheWindow() {
        const Stores stores = demonstrationStores();
        const QList<StaffAttendanceRecord>& records = staffAttendanceRecords(stores);
        const qsizetype staff = staffOf(stores, kNhh).size() + staffOf(stores, kMpa).size();
        // One record for each staff member and school day, whatever the status, so people on leave
        // and absent people are counted too.
        QCOMPARE(records.size(), staff * 20);

        int onLeave = 0;
        for (const StaffMember& m : staffOf(stores, kNhh) + staffOf(stores, kMpa)) {
            if (m.status != u"on-leave")
                continue;
            // Counted so that the checks on leave cannot pass merely because nobody is on leave.
            // The late counter further down serves the same purpose.
            ++onLeave;
            int excused = 0;
            for (const StaffAttendanceRecord& r : records)
                if (r.staffId == m.id) {
                    // Somebody on leave is excused on all 20 days and has no check-in time.
                    QCOMPARE(r.status, u"excused"_s);
                    QCOMPARE(r.checkIn, std::nullopt);
                    ++excused;
                }
            QCOMPARE(excused, 20);
        }
        QVERIFY(onLeave > 0);

        int late = 0;
        for (const StaffAttendanceRecord& r : records) {
            // The start time is a setting of each school, so it is looked up for the school of the
            // record.
            const int expected = minutesOfDay(schoolSettings(stores, r.schoolId).expectedStartTime);
            if (r.checkOut) {
                const int out = minutesOfDay(*r.checkOut);
                // In minutes after midnight, 990 is 16:30 and 1050 is 17:30.
                QVERIFY2(out >= 990 && out <= 1050, qPrintable(*r.checkOut));
            }
            if (r.status == u"late") {
                ++late;
                // With a start at 08:00, which is 480 minutes, late means a check-in from 485 on
                // and present means 478 or earlier, so no check-in falls in between. Both cases
                // read the check-in directly, so these records must have one.
                QVERIFY(minutesOfDay(*r.checkIn) >= expected + 5);
                // A late arrival carries a reason, while a punctual one must have none.
                QVERIFY(r.reason);
            } else if (r.status == u"present") {
                QVERIFY(minutesOfDay(*r.checkIn) <= expected - 2);
                QCOMPARE(r.reason, std::nullopt);
            } else if (r.status == u"absent") {
                QCOMPARE(r.reason, u"No show — uncommunicated"_s);
            }
        }
        QVERIFY(late > 0);

        const QList<StaffAttendanceRecord> today = staffAttendanceToday(stores, kNhh);
        // One record per staff member for the day, so nobody is left out for being absent or on
        // leave.
        QCOMPARE(today.size(), staffOf(stores, kNhh).size());
        QCOMPARE(today.first().date, kReferenceDate);
    }

    void loadedStaffRecordsAreNeverSynthesisedOver() {
        Stores stores = demonstrationStores();
        stores.attendance.staffRecords.clear();
        // The flag decides and not whether the list is empty. A school that loaded no staff
        // records therefore keeps an empty list instead of getting invented check-ins.
        stores.attendance.staffRecordsBuilt = true; // what a load leaves behind
        QVERIFY(staffAttendanceRecords(stores).isEmpty());
        QVERIFY(staffAttendanceToday(stores, kNhh).isEmpty());
    }
};

// Creates a core application object but no graphical one, so these tests run without a display.
QTEST_GUILESS_MAIN(TestAttendance)
#include "tst_attendance.moc"
