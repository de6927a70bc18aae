/*
 * Turns a fixed table of incidents and merits from two schools into conduct records. The records
 * come out bare: the student's name, class and stream and the staff names are left unset, because
 * completeConductRecords fills them from the register and staff list. That function also sorts by
 * date, so the rows may stand in any order here. builtRecords in the conduct register joins these
 * records with the synthesised ones when it first builds the list.
 */
#include "core/welfare/conductregister.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Status is not a column, as it follows from resolvedBy. In the merit rows the reporter is also
// the resolver and resolvedAt equals date, the same shape logConductRecord gives a new merit.
struct Row {
    const char16_t* id;
    const char16_t* schoolId;
    const char16_t* studentId;
    const char16_t* kind;
    const char16_t* date;
    const char16_t* category;
    const char16_t* description;
    const char16_t* reportedBy;
    const char16_t* action;
    const char16_t* resolvedBy; // nullptr while open
    // Null exactly when resolvedBy is null, so an open row carries neither a resolver nor a date.
    const char16_t* resolvedAt;
    // When true with a null parentNotifiedAt, the record counts as a pending notice. That holds
    // for con-001, con-004 and con-011, the last of them a resolved merit: notice and status are
    // independent.
    bool notifyParent;
    const char16_t* parentNotifiedAt; // nullptr while pending or not flagged
};

// Students whose guardians have portal accounts (stu-001, stu-007, stu-012)
// carry shared records so the portal has something to show.
constexpr Row kRows[] = {
    {u"con-001", u"sch-nhh", u"stu-001", u"incident", u"2026-08-10", u"Phone possession",
     u"Found using a mobile phone in the dormitory after lights out.", u"stf-007",
     u"Phone confiscated and handed to the deputy; guardian to collect.", nullptr, nullptr, true,
     nullptr},
    {u"con-002", u"sch-nhh", u"stu-003", u"incident", u"2026-07-29", u"Absconding",
     u"Left the compound without an exeat and returned the following morning.", u"stf-002",
     u"Suspended for two weeks pending a meeting with the guardian.", u"stf-002", u"2026-07-31",
     true, u"2026-07-29 18:30"},
    {u"con-003", u"sch-nhh", u"stu-005", u"incident", u"2026-08-05", u"Missing preps",
     u"Absent from evening preps three times this week.", u"stf-005",
     u"Counselled by the class teacher.", u"stf-007", u"2026-08-07", false, nullptr},
    {u"con-004", u"sch-nhh", u"stu-007", u"incident", u"2026-08-12", u"Lateness",
     u"Arrived after the first lesson had started for the third time this month.", u"stf-006", u"",
     nullptr, nullptr, true, nullptr},
    {u"con-005", u"sch-mpa", u"stu-013", u"incident", u"2026-07-22", u"Noise-making",
     u"Disrupted the Grade 7 Mathematics lesson repeatedly.", u"stf-015",
     u"Spoken to by the class teacher.", u"stf-014", u"2026-07-23", false, nullptr},
    {u"con-006", u"sch-mpa", u"stu-012", u"incident", u"2026-08-06", u"Uniform",
     u"Came to school without the school sweater on a cold morning.", u"stf-017",
     u"Reminded of the uniform rules.", u"stf-015", u"2026-08-07", true, u"2026-08-06 15:45"},
    {u"con-007", u"sch-nhh", u"stu-004", u"merit", u"2026-07-17", u"Academic award",
     u"Top in Chemistry in the Form 4 mid-term examinations.", u"stf-005",
     u"Certificate presented at the assembly.", u"stf-005", u"2026-07-17", true,
     u"2026-07-17 12:00"},
    {u"con-008", u"sch-nhh", u"stu-001", u"merit", u"2026-06-12", u"Leadership role",
     u"Appointed dormitory captain.", u"stf-002", u"Announced at the assembly.", u"stf-002",
     u"2026-06-12", true, u"2026-06-12 16:00"},
    {u"con-009", u"sch-nhh", u"stu-008", u"merit", u"2026-08-03", u"Sports colours",
     u"Captained the volleyball team to the county finals.", u"stf-010", u"Full colours awarded.",
     u"stf-010", u"2026-08-03", false, nullptr},
    {u"con-010", u"sch-nhh", u"stu-010", u"merit", u"2026-05-22", u"Community service",
     u"Organised the Form 3 clean-up of the Ol Kalou market.", u"stf-008",
     u"Entered on the merit roll.", u"stf-008", u"2026-05-22", false, nullptr},
    {u"con-011", u"sch-mpa", u"stu-014", u"merit", u"2026-07-10", u"Commendation",
     u"Helped a younger pupil who had fallen ill during games.", u"stf-016",
     u"Commended at the Friday assembly.", u"stf-016", u"2026-07-10", true, nullptr},
    {u"con-012", u"sch-mpa", u"stu-012", u"merit", u"2026-06-19", u"Academic award",
     u"Best composition in the Grade 6 English writing contest.", u"stf-015",
     u"Book prize presented.", u"stf-015", u"2026-06-19", true, u"2026-06-19 12:00"},
};

// Reads up to the terminating zero, so the argument must be a terminated string. An empty one,
// such as the action of con-004, gives an empty text.
QString text(const char16_t* t) {
    return QString::fromUtf16(t);
}

// Keeps null apart from empty. Wrapping text(nullptr) directly would give an optional that holds
// an empty string, and isPendingNotice would then take a pending notice for one already sent.
std::optional<QString> optionalText(const char16_t* t) {
    return t ? std::optional<QString>(text(t)) : std::nullopt;
}

} // namespace

QList<ConductRecord> demonstrationConductRecords() {
    QList<ConductRecord> out;
    out.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        ConductRecord r;
        r.id = text(row.id);
        r.schoolId = text(row.schoolId);
        r.studentId = text(row.studentId);
        r.kind = text(row.kind);
        r.date = text(row.date);
        r.category = text(row.category);
        r.description = text(row.description);
        r.reportedBy = text(row.reportedBy);
        r.action = text(row.action);
        // Derived from the resolver, so the two cannot disagree: con-001 has none and is open,
        // con-002 has stf-002 and is resolved.
        r.status = row.resolvedBy ? u"resolved"_s : u"open"_s;
        r.resolvedBy = optionalText(row.resolvedBy);
        r.resolvedAt = optionalText(row.resolvedAt);
        r.notifyParent = row.notifyParent;
        r.parentNotifiedAt = optionalText(row.parentNotifiedAt);
        out.append(std::move(r));
    }
    // Still in table order, with con-001 of 2026-08-10 ahead of the later con-004 of 2026-08-12.
    return out;
}

} // namespace kitabora
