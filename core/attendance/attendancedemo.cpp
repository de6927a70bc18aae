/*
 * Fills the attendance store with fixed sample data for two schools, sch-nhh and sch-mpa: a set of
 * class registers and a set of per-student rows. The data sits in literal tables that are
 * converted to QString records when the function runs, and rows of other schools stay in place.
 * Once the rows are in, the cached histories are dropped and the synthesiser is switched on, so
 * later history reads fill the days that have no stored row.
 */
#include "core/attendance/attendancedemo.h"

#include "core/school/reference.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Mirrors DailyRegister without its date, which the append loop supplies. In the rows below
// present, absent and late are disjoint and add up to total: 36 + 1 + 1 = 38 for reg-nhh-001.
struct RegisterSeed {
    const char16_t* id;
    const char16_t* schoolId;
    const char16_t* className;
    const char16_t* stream;
    int present;
    int absent;
    int late;
    int total;
    const char16_t* markedBy;
};

// Carries its own date, unlike a register row, because the table spans two days.
struct RecordSeed {
    const char16_t* id;
    const char16_t* schoolId;
    const char16_t* date;
    const char16_t* studentId;
    const char16_t* studentName;
    const char16_t* className;
    const char16_t* stream;
    const char16_t* status;
    const char16_t* reason; // nullptr: none
};

// The text has to be null-terminated, since fromUtf16() gets no length here.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Dates are matched as text, so this keeps the YYYY-MM-DD form of the other rows.
constexpr char16_t kYesterday[] = u"2026-08-12";

} // namespace

void addDemonstrationAttendance(Stores& stores) {
    // Building again over itself replaces the demonstration schools' records.
    const auto demonstration = [](const auto& r) {
        // Has to name the same schools as the tables below. A school added there but not here
        // would have its rows doubled by a second call.
        return r.schoolId == u"sch-nhh" || r.schoolId == u"sch-mpa";
    };
    stores.attendance.registers.removeIf(demonstration);
    stores.attendance.studentRecords.removeIf(demonstration);
    const RegisterSeed registers[] = {
        {u"reg-nhh-001", u"sch-nhh", u"Form 4", u"4 North", 36, 1, 1, 38, u"Grace Achieng"},
        {u"reg-nhh-002", u"sch-nhh", u"Form 4", u"4 South", 35, 2, 1, 38, u"Samuel Kiprono"},
        {u"reg-nhh-003", u"sch-nhh", u"Form 3", u"3 North", 38, 1, 1, 40, u"David Ouma"},
        {u"reg-nhh-004", u"sch-nhh", u"Form 3", u"3 South", 36, 3, 0, 39, u"Esther Wambui"},
        {u"reg-nhh-005", u"sch-nhh", u"Form 2", u"2 North", 40, 0, 2, 42, u"Mary Njeri"},
        {u"reg-nhh-006", u"sch-nhh", u"Form 2", u"2 South", 39, 2, 1, 42, u"James Mwangi"},
        {u"reg-nhh-007", u"sch-nhh", u"Form 1", u"1 North", 42, 1, 1, 44, u"Brian Kiptoo"},
        {u"reg-nhh-008", u"sch-nhh", u"Form 1", u"1 South", 41, 2, 1, 44, u"Faith Moraa"},
        {u"reg-mpa-001", u"sch-mpa", u"Grade 4", u"Grade 4", 33, 1, 1, 35, u"Ann Jepkosgei"},
        {u"reg-mpa-002", u"sch-mpa", u"Grade 5", u"Grade 5", 31, 2, 0, 33, u"Daniel Rotich"},
        {u"reg-mpa-003", u"sch-mpa", u"Grade 6", u"Grade 6", 29, 1, 1, 31, u"Catherine Nekesa"},
    };
    // The braces initialise DailyRegister by position, so the values must follow its field order;
    // swapping two of the int counts would still compile.
    for (const RegisterSeed& r : registers)
        stores.attendance.registers.append({s(r.id), s(r.schoolId), kReferenceDate, s(r.className),
                                            s(r.stream), r.present, r.absent, r.late, r.total,
                                            s(r.markedBy)});

    // Holds at most one row per student and date. The history builder keeps the first row it meets
    // for a day, so a second one would not show up in a history.
    const RecordSeed records[] = {
        {u"sar-001", u"sch-nhh", u"2026-08-13", u"stu-001", u"Kevin Kamau Ndegwa", u"Form 4",
         u"4 North", u"present", nullptr},
        {u"sar-002", u"sch-nhh", u"2026-08-13", u"stu-002", u"Cynthia Wanjiku Mwangi", u"Form 4",
         u"4 North", u"absent", u"Illness — parent called"},
        {u"sar-003", u"sch-nhh", u"2026-08-13", u"stu-004", u"Sharon Chepkoech Kirui", u"Form 4",
         u"4 South", u"late", u"Matatu delayed"},
        {u"sar-004", u"sch-nhh", u"2026-08-13", u"stu-005", u"Collins Odhiambo Okoth", u"Form 3",
         u"3 North", u"present", nullptr},
        {u"sar-005", u"sch-nhh", u"2026-08-13", u"stu-006", u"Mercy Nyokabi Gitau", u"Form 3",
         u"3 South", u"excused", u"Clinic appointment"},
        {u"sar-006", u"sch-nhh", u"2026-08-13", u"stu-007", u"Ian Mwaura Kahiga", u"Form 2",
         u"2 North", u"late", nullptr},
        {u"sar-007", u"sch-nhh", u"2026-08-13", u"stu-008", u"Tabitha Achieng Oduor", u"Form 2",
         u"2 South", u"absent", u"Sent home for fees"},
        {u"sar-008", u"sch-nhh", u"2026-08-13", u"stu-009", u"Kelvin Kipruto Sang", u"Form 1",
         u"1 North", u"present", nullptr},
        {u"sar-009", u"sch-nhh", kYesterday, u"stu-001", u"Kevin Kamau Ndegwa", u"Form 4",
         u"4 North", u"late", u"Heavy rain"},
        {u"sar-010", u"sch-nhh", kYesterday, u"stu-002", u"Cynthia Wanjiku Mwangi", u"Form 4",
         u"4 North", u"absent", u"Illness — parent called"},
        {u"sar-011", u"sch-nhh", kYesterday, u"stu-006", u"Mercy Nyokabi Gitau", u"Form 3",
         u"3 South", u"present", nullptr},
        {u"sar-012", u"sch-mpa", u"2026-08-13", u"stu-012", u"Amina Hassan Omar", u"Grade 6",
         u"Grade 6", u"present", nullptr},
        {u"sar-013", u"sch-mpa", u"2026-08-13", u"stu-014", u"Zawadi Atieno Ochieng", u"Grade 5",
         u"Grade 5", u"absent", u"Family function"},
        {u"sar-014", u"sch-mpa", u"2026-08-13", u"stu-016", u"Neema Wambui Kinyua", u"Grade 4",
         u"Grade 4", u"late", nullptr},
        {u"sar-015", u"sch-mpa", kYesterday, u"stu-013", u"Baraka Njoroge Mburu", u"Grade 7",
         u"Grade 7", u"excused", u"Church choir competition"},
        {u"sar-016", u"sch-mpa", kYesterday, u"stu-015", u"Ethan Kariuki Mwangi", u"Grade 8",
         u"Grade 8", u"present", nullptr},
    };
    for (const RecordSeed& r : records) {
        StudentAttendanceRecord rec{s(r.id),        s(r.schoolId),    s(r.date),
                                    s(r.studentId), s(r.studentName), s(r.className),
                                    s(r.stream),    s(r.status),      std::nullopt};
        // Without a seed reason the field stays nullopt, even for a late student such as sar-006,
        // which keeps "no reason" distinct from an empty text.
        if (r.reason)
            rec.reason = s(r.reason);
        stores.attendance.studentRecords.append(rec);
    }

    // Histories and check-ins are built on first use from whatever the stores
    // then hold.
    stores.attendance.histories.clear();
    stores.attendance.historiesBuilt = false;
    // Needs to be on before staff records are first read: staffAttendanceRecords() marks them as
    // built on that read, whether or not it synthesised any.
    stores.attendance.synthesiserEnabled = true;
}

} // namespace kitabora
