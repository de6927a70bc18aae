/*
 * Gives each active student of the two history schools one attendance record per day of the
 * school-day window, and answers questions about absences and rates from them. The first query
 * builds all histories at once and keeps them in the attendance store; later queries reuse them
 * until the built flag is reset. A stored record wins over a synthesised one for the same day.
 * Synthesised days derive from hashes of the student id and date, not from a random source, so a
 * rebuild from the same data gives the same days.
 */
#include "core/attendance/history.h"

#include "core/attendance/registers.h"
#include "core/store/stores.h"
#include "core/util/hash.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr const char16_t* kAbsenceReasons[] = {u"Sent home for fees", u"Illness — parent called",
                                               u"Family function", u"Clinic appointment",
                                               u"Transport breakdown"};

// A different suffix gives each question about the same student or day its own hash input, so the
// answers are not tied to one another.
QString key(const QString& id, QStringView suffix) {
    return id + suffix;
}

// Illness days are checked first, then y decides. A habitual absentee is away for y below 12,
// others for y below 2, so y = 7 means absent for the first and present for the second. Late falls
// on y = 19, 38, 57, 76 and 95; 0 is also a multiple of 19 but already counts as absent.
StudentAttendanceRecord synthesised(const Student& s, const QString& date, bool impacted,
                                    bool habitual, const QStringList& impactDays) {
    const QString day = s.id + u'-' + date;
    const bool extended = impacted && impactDays.contains(date);
    const std::uint32_t y = hashText(day) % 100;
    const bool absent = extended || (habitual && y < 12) || (!habitual && y < 2);
    const bool late = !absent && y % 19 == 0;

    StudentAttendanceRecord r;
    // Built from student id and date, as in sat-gen-stu-001-2026-08-10, so the id is unique within
    // a history and differs from the sar- ids of the demonstration rows.
    r.id = u"sat-gen-"_s + day;
    r.schoolId = s.schoolId;
    r.date = date;
    r.studentId = s.id;
    r.studentName = s.name;
    r.className = s.className;
    r.stream = s.stream;
    r.status = absent ? u"absent"_s : late ? u"late"_s : u"present"_s;
    if (absent)
        r.reason = extended ? u"Illness — extended absence"_s
                            : QString::fromUtf16(pickFromList(key(day, u"-r"), kAbsenceReasons));
    return r;
}

// Builds every demonstration student's history at once; the bootstrap loader
// drops the cache, so it is built again from the loaded students and records.
const QHash<QString, QList<StudentAttendanceRecord>>& histories(const Stores& stores) {
    const AttendanceStore& st = stores.attendance;
    if (st.historiesBuilt)
        return st.histories;
    // Set before the synthesiser check, so with it off the empty result is settled too and later
    // calls return at once.
    st.historiesBuilt = true;
    st.histories.clear();
    if (!st.synthesiserEnabled)
        return st.histories;

    // Points into the lists held by registers, which therefore has to outlive learners and stay
    // unchanged while they are in use.
    struct Learner {
        const Student* student;
        QString schoolId;
    };
    const QStringList schools = historySchools();
    std::vector<QList<Student>> registers;
    for (const QString& schoolId : schools)
        registers.push_back(studentsOf(stores, schoolId));
    QList<Learner> learners;
    QHash<QString, qsizetype> learnerOf;
    for (size_t k = 0; k < registers.size(); ++k)
        for (const Student& s : registers[k])
            if (s.status == u"active") {
                // Inserted before the append, when size() is still the index the new learner is
                // about to get.
                learnerOf.insert(s.id, learners.size());
                learners.append({&s, schools.at(qsizetype(k))});
            }

    // Stored records of those students by date; the first in store order wins.
    std::vector<QHash<QString, const StudentAttendanceRecord*>> stored(size_t(learners.size()));
    // Matches on student id and date, not on school. The pointers stay valid because the student
    // records are not touched during the build.
    for (const StudentAttendanceRecord& r : st.studentRecords) {
        const auto it = learnerOf.constFind(r.studentId);
        if (it == learnerOf.cend())
            continue;
        auto& byDate = stored[size_t(*it)];
        if (!byDate.contains(r.date))
            byDate.insert(r.date, &r);
    }

    const QStringList window = schoolDayWindow();
    for (qsizetype i = 0; i < learners.size(); ++i) {
        const Student& s = *learners.at(i).student;
        const QStringList impactDays = impactDates(learners.at(i).schoolId);
        const bool impacted = isAttendanceImpacted(s.id);
        // Impacted students are never habitual as well, so outside the illness days they are
        // absent at the low rate.
        const bool habitual = !impacted && hashText(key(s.id, u"-att-habit")) % 100 < 8;
        const auto& own = stored[size_t(i)];
        QList<StudentAttendanceRecord> days;
        days.reserve(window.size());
        // Walking the window gives each learner one entry per window day, oldest first. Stored
        // records dated outside it do not enter the history.
        for (const QString& date : window) {
            const StudentAttendanceRecord* kept = own.value(date, nullptr);
            days.append(kept ? *kept : synthesised(s, date, impacted, habitual, impactDays));
        }
        st.histories.insert(s.id, days);
    }
    return st.histories;
}

// An excused day counts as an absence, a late one does not. registers.cpp has the same test for
// stored records, and the two should agree.
bool isAbsence(const StudentAttendanceRecord& r) {
    return r.status == u"absent" || r.status == u"excused";
}

} // namespace

QStringList historySchools() {
    return {u"sch-nhh"_s, u"sch-mpa"_s};
}

// These are fixed dates, so they take effect only while they fall inside schoolDayWindow(). With a
// reference date of 2026-08-13 the window opens on 2026-07-17, the earliest date listed.
QStringList impactDates(const QString& schoolId) {
    if (schoolId == u"sch-nhh")
        return {u"2026-07-17"_s, u"2026-08-05"_s, u"2026-08-06"_s, u"2026-08-07"_s};
    if (schoolId == u"sch-mpa")
        return {u"2026-07-17"_s, u"2026-07-30"_s, u"2026-07-31"_s, u"2026-08-03"_s};
    return {};
}

bool isAttendanceImpacted(const QString& studentId) {
    return hashText(key(studentId, u"-impact")) % 100 < 20;
}

QList<StudentAttendanceRecord>
studentAttendanceHistory(const Stores& stores, const QString& schoolId, const QString& studentId) {
    QList<StudentAttendanceRecord> out;
    // value() yields an empty list for an unknown student. The school is compared per record
    // because a stored record keeps its own schoolId.
    for (const StudentAttendanceRecord& r : histories(stores).value(studentId))
        if (r.schoolId == schoolId)
            out.append(r);
    return out;
}

QStringList studentAbsenceDates(const Stores& stores, const QString& schoolId,
                                const QString& studentId) {
    QStringList dates;
    // histories() has to run first, as it may rebuild the hash. It returns the store's own hash,
    // which is why the iterator can be compared with that hash's cend().
    const auto it = histories(stores).constFind(studentId);
    if (it == stores.attendance.histories.cend())
        return dates;
    for (const StudentAttendanceRecord& r : *it)
        if (r.schoolId == schoolId && isAbsence(r))
            dates.append(r.date);
    return dates;
}

double studentAttendanceRate(const Stores& stores, const QString& schoolId,
                             const QString& studentId) {
    int count = 0;
    int attending = 0;
    const auto it = histories(stores).constFind(studentId);
    if (it != stores.attendance.histories.cend())
        for (const StudentAttendanceRecord& r : *it) {
            if (r.schoolId != schoolId)
                continue;
            ++count;
            if (r.status == u"present" || r.status == u"late")
                ++attending;
        }
    // With no days to count the rate is 100, whereas attendancePercent() alone would give 0. For
    // 18 attending days out of 20 the result is 90.0.
    return count == 0 ? 100 : attendancePercent(attending, count);
}

} // namespace kitabora
