/*
 * Builds the fixed list of demonstration accounts for two schools. Three small builders each make
 * one kind of assignment, user() packs the fields into an AppUser, and demonstrationUsers calls
 * them with literals. No store is consulted, so the staff, student, class, stream and department
 * ids are plain text here and have to agree with the records they point at. Each call builds a new
 * list, which the caller may change freely.
 */
#include "core/access/users.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Sets only the ids that belong to this type and leaves the others as nullopt. Class and stream
// are both required, because assignmentProblem refuses a class-teacher assignment that lacks
// either one.
UserAssignment classTeacherOf(const QString& classId, const QString& streamId) {
    UserAssignment a;
    a.type = u"classTeacherOf"_s;
    a.classId = classId;
    a.streamId = streamId;
    return a;
}

// The type text must match exactly what the rest of the code compares with. A misspelt one would
// be refused by assignmentProblem as unknown, while userAssignmentFromRow would load it as a
// guardian link.
UserAssignment hodOf(const QString& departmentId) {
    UserAssignment a;
    a.type = u"hodOf"_s;
    a.departmentId = departmentId;
    return a;
}

// Links one student, so a parent with several children gets one assignment for each: usr-021
// carries two, usr-022 one.
UserAssignment guardianOf(const QString& studentId) {
    UserAssignment a;
    a.type = u"guardianOf"_s;
    a.studentId = studentId;
    return a;
}

// The role comes third here, next to the school, but sixth in AppUser, so the two orders must not
// be mixed up. staffId and assignments are taken by value so that they can be moved into the
// result. There is no status parameter: all these accounts start out as "active".
AppUser user(const QString& id, const QString& schoolId, const QString& role, const QString& name,
             const QString& email, const QString& phone, std::optional<QString> staffId,
             QList<UserAssignment> assignments, const QString& lastActive) {
    // The values fill AppUser by position, so this order has to follow the member order of the
    // struct. Most of the members are QString, and two swapped ones would still compile and put,
    // say, the e-mail in the phone field.
    return {id,
            schoolId,
            name,
            email,
            phone,
            role,
            std::move(staffId),
            std::move(assignments),
            u"active"_s,
            lastActive};
}

} // namespace

// The sign-in picker lists accounts in this order. Staff-linked accounts
// carry their staff member's name, e-mail and phone; parent accounts match
// the first guardian of their child.
QList<AppUser> demonstrationUsers() {
    // Both school ids are named once because they recur in each call below. A value passed here
    // must be the schoolId of the classes, streams and students in the account's assignments,
    // since assignmentProblem compares the two.
    const QString nhh = u"sch-nhh"_s;
    const QString mpa = u"sch-mpa"_s;
    // The accounts are grouped by school, not sorted by id: the first school has usr-001 to
    // usr-013, then usr-021 and usr-022, and the second has usr-014 to usr-020, then usr-023. A
    // new account should therefore get its number from nextAccountId, which finds the highest and
    // gives usr-024 for this list. Staff ids follow their own numbering, so usr-009 belongs to
    // stf-019, and the admin and parent accounts have none. Assignments do not depend on the role:
    // usr-015 is a deputy with two, usr-011 a teacher without any.
    return {
        user(u"usr-001"_s, nhh, u"principal"_s, u"Margaret Kariuki"_s,
             u"m.kariuki@nyandaruahills.ac.ke"_s, u"+254 722 480 101"_s, u"stf-001"_s, {},
             u"2026-08-13 08:05"_s),
        user(u"usr-002"_s, nhh, u"deputy"_s, u"Peter Otieno"_s, u"p.otieno@nyandaruahills.ac.ke"_s,
             u"+254 721 305 782"_s, u"stf-002"_s, {}, u"2026-08-13 07:48"_s),
        user(u"usr-003"_s, nhh, u"teacher"_s, u"James Mwangi"_s, u"j.mwangi@nyandaruahills.ac.ke"_s,
             u"+254 733 612 048"_s, u"stf-003"_s,
             {hodOf(u"dep-nhh-math"_s), classTeacherOf(u"cls-nhh-f2"_s, u"str-nhh-f2s"_s)},
             u"2026-08-13 09:12"_s),
        user(u"usr-004"_s, nhh, u"teacher"_s, u"Grace Achieng"_s,
             u"g.achieng@nyandaruahills.ac.ke"_s, u"+254 712 845 390"_s, u"stf-004"_s,
             {hodOf(u"dep-nhh-lang"_s), classTeacherOf(u"cls-nhh-f4"_s, u"str-nhh-f4n"_s)},
             u"2026-08-12 16:40"_s),
        user(u"usr-005"_s, nhh, u"teacher"_s, u"Samuel Kiprono"_s,
             u"s.kiprono@nyandaruahills.ac.ke"_s, u"+254 720 193 664"_s, u"stf-005"_s,
             {hodOf(u"dep-nhh-sci"_s), classTeacherOf(u"cls-nhh-f4"_s, u"str-nhh-f4s"_s)},
             u"2026-08-13 07:55"_s),
        user(u"usr-006"_s, nhh, u"teacher"_s, u"Mary Njeri"_s, u"m.njeri@nyandaruahills.ac.ke"_s,
             u"+254 711 274 905"_s, u"stf-006"_s,
             {classTeacherOf(u"cls-nhh-f2"_s, u"str-nhh-f2n"_s)}, u"2026-08-12 17:22"_s),
        user(u"usr-007"_s, nhh, u"teacher"_s, u"David Ouma"_s, u"d.ouma@nyandaruahills.ac.ke"_s,
             u"+254 725 660 318"_s, u"stf-007"_s,
             {hodOf(u"dep-nhh-hum"_s), classTeacherOf(u"cls-nhh-f3"_s, u"str-nhh-f3n"_s)},
             u"2026-08-13 08:31"_s),
        user(u"usr-008"_s, nhh, u"teacher"_s, u"Esther Wambui"_s,
             u"e.wambui@nyandaruahills.ac.ke"_s, u"+254 714 932 570"_s, u"stf-008"_s,
             {classTeacherOf(u"cls-nhh-f3"_s, u"str-nhh-f3s"_s)}, u"2026-08-11 15:03"_s),
        user(u"usr-009"_s, nhh, u"teacher"_s, u"Brian Kiptoo"_s, u"b.kiptoo@nyandaruahills.ac.ke"_s,
             u"+254 790 442 618"_s, u"stf-019"_s,
             {classTeacherOf(u"cls-nhh-f1"_s, u"str-nhh-f1n"_s)}, u"2026-08-13 07:20"_s),
        user(u"usr-010"_s, nhh, u"teacher"_s, u"Faith Moraa"_s, u"f.moraa@nyandaruahills.ac.ke"_s,
             u"+254 746 207 391"_s, u"stf-020"_s,
             {classTeacherOf(u"cls-nhh-f1"_s, u"str-nhh-f1s"_s)}, u"2026-08-12 13:47"_s),
        user(u"usr-011"_s, nhh, u"teacher"_s, u"Lucy Chebet"_s, u"l.chebet@nyandaruahills.ac.ke"_s,
             u"+254 727 401 663"_s, u"stf-010"_s, {}, u"2026-08-10 11:26"_s),
        user(u"usr-012"_s, nhh, u"bursar"_s, u"Joseph Kamau"_s, u"j.kamau@nyandaruahills.ac.ke"_s,
             u"+254 722 518 244"_s, u"stf-009"_s, {}, u"2026-08-13 09:58"_s),
        user(u"usr-013"_s, nhh, u"admin"_s, u"Irene Wairimu"_s, u"i.wairimu@nyandaruahills.ac.ke"_s,
             u"+254 715 263 840"_s, std::nullopt, {}, u"2026-08-13 08:47"_s),
        user(u"usr-021"_s, nhh, u"parent"_s, u"Paul Otieno Ndegwa"_s, u"paul.ndegwa@gmail.com"_s,
             u"+254 722 318 904"_s, std::nullopt,
             {guardianOf(u"stu-001"_s), guardianOf(u"stu-gen-str-nhh-f2n-0"_s)},
             u"2026-08-09 20:14"_s),
        user(u"usr-022"_s, nhh, u"parent"_s, u"Susan Wanjiru"_s, u"susan.wanjiru@gmail.com"_s,
             u"+254 712 604 381"_s, std::nullopt, {guardianOf(u"stu-007"_s)},
             u"2026-08-12 19:36"_s),
        user(u"usr-014"_s, mpa, u"principal"_s, u"Rose Akinyi"_s, u"r.akinyi@mwangaza.ac.ke"_s,
             u"+254 722 613 470"_s, u"stf-013"_s, {}, u"2026-08-13 07:42"_s),
        user(u"usr-015"_s, mpa, u"deputy"_s, u"John Barasa"_s, u"j.barasa@mwangaza.ac.ke"_s,
             u"+254 733 458 126"_s, u"stf-014"_s,
             {hodOf(u"dep-mpa-upper"_s), classTeacherOf(u"cls-mpa-g7"_s, u"str-mpa-g7"_s)},
             u"2026-08-13 08:19"_s),
        user(u"usr-016"_s, mpa, u"teacher"_s, u"Catherine Nekesa"_s, u"c.nekesa@mwangaza.ac.ke"_s,
             u"+254 712 907 354"_s, u"stf-015"_s,
             {classTeacherOf(u"cls-mpa-g6"_s, u"str-mpa-g6"_s)}, u"2026-08-12 16:05"_s),
        user(u"usr-017"_s, mpa, u"teacher"_s, u"Janet Adhiambo"_s, u"j.adhiambo@mwangaza.ac.ke"_s,
             u"+254 718 230 965"_s, u"stf-017"_s,
             {classTeacherOf(u"cls-mpa-g8"_s, u"str-mpa-g8"_s)}, u"2026-08-13 09:34"_s),
        user(u"usr-018"_s, mpa, u"teacher"_s, u"Daniel Rotich"_s, u"d.rotich@mwangaza.ac.ke"_s,
             u"+254 721 648 203"_s, u"stf-016"_s,
             {classTeacherOf(u"cls-mpa-g5"_s, u"str-mpa-g5"_s)}, u"2026-08-07 14:52"_s),
        user(u"usr-019"_s, mpa, u"teacher"_s, u"Ann Jepkosgei"_s, u"a.jepkosgei@mwangaza.ac.ke"_s,
             u"+254 724 890 517"_s, u"stf-021"_s,
             {classTeacherOf(u"cls-mpa-g4"_s, u"str-mpa-g4"_s)}, u"2026-08-13 08:02"_s),
        user(u"usr-020"_s, mpa, u"bursar"_s, u"Michael Maina"_s, u"m.maina@mwangaza.ac.ke"_s,
             u"+254 729 115 480"_s, u"stf-018"_s, {}, u"2026-08-12 10:18"_s),
        user(u"usr-023"_s, mpa, u"parent"_s, u"Hassan Omar"_s, u"hassan.omar@gmail.com"_s,
             u"+254 717 902 336"_s, std::nullopt, {guardianOf(u"stu-012"_s)},
             u"2026-08-11 21:09"_s),
    };
}

} // namespace kitabora
