/*
 * Builds the demonstration staff and their leave requests from fixed data for two schools. Staff
 * are written as compact seeds of UTF-16 literals, and a loop turns them into StaffMember records,
 * deriving the email and the optional number on the way; leave requests are written directly as
 * records. The two lists are tied by value: a request repeats the staff id, school id and name of
 * its member, so an edit to one list may need the same edit in the other.
 */
#include "core/people/staff.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Seeds are filled by position, and nearly all fields have the same pointer type, so two values
// swapped in a row still compile and end up in the wrong field. The pointers refer to string
// literals, which live for the whole run.
struct StaffSeed {
    const char16_t* id;
    const char16_t* schoolId;
    const char16_t* staffNo;
    const char16_t* name;
    const char16_t* role;
    const char16_t* department;
    const char16_t* position;
    const char16_t* phone;
    // Only the part before the @; the domain follows from schoolId.
    const char16_t* emailUser;
    const char16_t* employmentType;
    const char16_t* tscNumber; // nullptr for board and contract staff
    // An initializer_list does not own its elements: they are tied to the seeds array in
    // demonstrationStaff, so a seed must not be kept after that function returns.
    std::initializer_list<const char16_t*> subjects;
    const char16_t* joinDate;
    const char16_t* status;
};

// No length is passed, so the text must end in a zero; the caller keeps a null tscNumber away from
// it.
QString text(const char16_t* t)
{
    return QString::fromUtf16(t);
}

QString emailDomain(const QString& schoolId)
{
    // Any id other than sch-mpa gets the second domain, so a third school needs a case of its own
    // here.
    return schoolId == u"sch-mpa" ? u"mwangaza.ac.ke"_s : u"nyandaruahills.ac.ke"_s;
}

} // namespace

QList<StaffMember> demonstrationStaff()
{
    // Ids run on across both schools, while staffNo counts within each: stf-013 is MPA/STF/001,
    // and stf-019 goes on with NHH/STF/013. Rows with employment type TSC carry a number, and the
    // BOM and Contract rows have nullptr in its place.
    const StaffSeed seeds[] = {
        {u"stf-001", u"sch-nhh", u"NHH/STF/001", u"Margaret Kariuki", u"principal", u"Administration",
         u"Principal", u"+254 722 480 101", u"m.kariuki", u"TSC", u"284511", {u"Mathematics"},
         u"2014-01-06", u"active"},
        {u"stf-002", u"sch-nhh", u"NHH/STF/002", u"Peter Otieno", u"deputy", u"Administration",
         u"Deputy Principal", u"+254 721 305 782", u"p.otieno", u"TSC", u"318920", {u"Physics"},
         u"2016-05-03", u"active"},
        {u"stf-003", u"sch-nhh", u"NHH/STF/003", u"James Mwangi", u"teacher", u"Mathematics",
         u"HOD Mathematics", u"+254 733 612 048", u"j.mwangi", u"TSC", u"402736",
         {u"Mathematics", u"Physics"}, u"2015-09-01", u"active"},
        {u"stf-004", u"sch-nhh", u"NHH/STF/004", u"Grace Achieng", u"teacher", u"Languages",
         u"HOD Languages", u"+254 712 845 390", u"g.achieng", u"TSC", u"377104", {u"English"},
         u"2017-01-09", u"active"},
        {u"stf-005", u"sch-nhh", u"NHH/STF/005", u"Samuel Kiprono", u"teacher", u"Sciences",
         u"HOD Sciences", u"+254 720 193 664", u"s.kiprono", u"TSC", u"351278",
         {u"Chemistry", u"Biology"}, u"2013-05-06", u"active"},
        {u"stf-006", u"sch-nhh", u"NHH/STF/006", u"Mary Njeri", u"teacher", u"Languages", u"Teacher",
         u"+254 711 274 905", u"m.njeri", u"TSC", u"456019", {u"Kiswahili", u"History & Government"},
         u"2019-01-07", u"active"},
        {u"stf-007", u"sch-nhh", u"NHH/STF/007", u"David Ouma", u"teacher", u"Humanities",
         u"HOD Humanities", u"+254 725 660 318", u"d.ouma", u"TSC", u"329845",
         {u"History & Government", u"Geography"}, u"2012-09-03", u"active"},
        {u"stf-008", u"sch-nhh", u"NHH/STF/008", u"Esther Wambui", u"teacher", u"Languages", u"Teacher",
         u"+254 714 932 570", u"e.wambui", u"TSC", u"488362", {u"English", u"Kiswahili"}, u"2020-01-06",
         u"active"},
        {u"stf-009", u"sch-nhh", u"NHH/STF/009", u"Joseph Kamau", u"bursar", u"Administration", u"Bursar",
         u"+254 722 518 244", u"j.kamau", u"BOM", nullptr, {}, u"2018-02-01", u"active"},
        {u"stf-010", u"sch-nhh", u"NHH/STF/010", u"Lucy Chebet", u"teacher", u"Technical & Applied",
         u"HOD Technical & Applied", u"+254 727 401 663", u"l.chebet", u"TSC", u"412957",
         {u"Computer Studies", u"Business Studies"}, u"2016-09-05", u"active"},
        {u"stf-011", u"sch-nhh", u"NHH/STF/011", u"Francis Mutua", u"teacher", u"Mathematics", u"Teacher",
         u"+254 716 820 437", u"f.mutua", u"TSC", u"503184", {u"Mathematics", u"Chemistry"},
         u"2021-01-04", u"on-leave"},
        {u"stf-012", u"sch-nhh", u"NHH/STF/012", u"Agnes Nyambura", u"admin", u"Administration",
         u"School Secretary", u"+254 710 356 892", u"a.nyambura", u"BOM", nullptr, {}, u"2015-03-02",
         u"active"},
        {u"stf-013", u"sch-mpa", u"MPA/STF/001", u"Rose Akinyi", u"principal", u"Administration",
         u"Head Teacher", u"+254 722 613 470", u"r.akinyi", u"TSC", u"296437", {}, u"2018-01-08",
         u"active"},
        {u"stf-014", u"sch-mpa", u"MPA/STF/002", u"John Barasa", u"deputy", u"Upper Primary",
         u"Deputy Head Teacher", u"+254 733 458 126", u"j.barasa", u"TSC", u"367590",
         {u"Mathematics", u"Science & Technology"}, u"2019-01-07", u"active"},
        {u"stf-015", u"sch-mpa", u"MPA/STF/003", u"Catherine Nekesa", u"teacher", u"Upper Primary",
         u"Teacher", u"+254 712 907 354", u"c.nekesa", u"BOM", nullptr, {u"English", u"Social Studies"},
         u"2020-01-06", u"active"},
        {u"stf-016", u"sch-mpa", u"MPA/STF/004", u"Daniel Rotich", u"teacher", u"Lower Primary", u"Teacher",
         u"+254 721 648 203", u"d.rotich", u"TSC", u"471825", {u"Kiswahili", u"Creative Arts"},
         u"2019-05-06", u"on-leave"},
        {u"stf-017", u"sch-mpa", u"MPA/STF/005", u"Janet Adhiambo", u"teacher", u"Upper Primary",
         u"Senior Teacher", u"+254 718 230 965", u"j.adhiambo", u"Contract", nullptr,
         {u"Science & Technology", u"Mathematics"}, u"2022-01-10", u"active"},
        {u"stf-018", u"sch-mpa", u"MPA/STF/006", u"Michael Maina", u"bursar", u"Administration",
         u"School Accountant", u"+254 729 115 480", u"m.maina", u"BOM", nullptr, {}, u"2020-08-03",
         u"active"},
        {u"stf-019", u"sch-nhh", u"NHH/STF/013", u"Brian Kiptoo", u"teacher", u"Sciences", u"Teacher",
         u"+254 790 442 618", u"b.kiptoo", u"BOM", nullptr, {u"Biology", u"Geography"}, u"2023-01-09",
         u"active"},
        {u"stf-020", u"sch-nhh", u"NHH/STF/014", u"Faith Moraa", u"teacher", u"Mathematics", u"Teacher",
         u"+254 746 207 391", u"f.moraa", u"Contract", nullptr, {u"Mathematics", u"Business Studies"},
         u"2024-01-08", u"active"},
        {u"stf-021", u"sch-mpa", u"MPA/STF/007", u"Ann Jepkosgei", u"teacher", u"Lower Primary",
         u"HOD Lower Primary", u"+254 724 890 517", u"a.jepkosgei", u"TSC", u"438261",
         {u"English", u"Kiswahili"}, u"2017-05-02", u"active"},
    };

    QList<StaffMember> out;
    for (const StaffSeed& s : seeds) {
        StaffMember m;
        m.id = text(s.id);
        m.schoolId = text(s.schoolId);
        m.staffNo = text(s.staffNo);
        m.name = text(s.name);
        m.role = text(s.role);
        m.department = text(s.department);
        m.position = text(s.position);
        m.phone = text(s.phone);
        // Reads m.schoolId to choose the domain, so it has to come after that assignment.
        m.email = text(s.emailUser) + u'@' + emailDomain(m.schoolId);
        m.employmentType = text(s.employmentType);
        // Assigning even an empty text would set the optional, so it is skipped for nullptr and a
        // member without a number stays distinct from one with a blank number.
        if (s.tscNumber)
            m.tscNumber = text(s.tscNumber);
        // An empty seed list leaves subjects empty, as for both bursars.
        for (const char16_t* subject : s.subjects)
            m.subjects.append(text(subject));
        m.joinDate = text(s.joinDate);
        m.status = text(s.status);
        // Appending keeps the seed order, which matters because other areas rely on the order of
        // staff in the store.
        out.append(m);
    }
    return out;
}

// One approved request stands behind each member shown as on leave.
QList<LeaveRequest> demonstrationLeaveRequests()
{
    // Values follow the field order of LeaveRequest. The day counts cover Monday to Friday with
    // both ends included: lv-001 spans twelve such weeks, 12 * 5 = 60, and lv-004 runs from a
    // Monday to a Wednesday, giving 3. They are typed in, so changed dates need a new count. An
    // approved request does not by itself mean on leave: lv-004 is approved, yet its member is
    // active.
    return {
        {u"lv-001"_s, u"sch-nhh"_s, u"stf-011"_s, u"Francis Mutua"_s, u"Study Leave"_s, u"2026-07-06"_s,
         u"2026-09-25"_s, 60, u"Final semester of a master's degree in mathematics education."_s,
         u"approved"_s},
        {u"lv-002"_s, u"sch-nhh"_s, u"stf-006"_s, u"Mary Njeri"_s, u"Annual Leave"_s, u"2026-08-24"_s,
         u"2026-08-28"_s, 5, u"Family wedding in Nyeri."_s, u"pending"_s},
        {u"lv-003"_s, u"sch-nhh"_s, u"stf-003"_s, u"James Mwangi"_s, u"Annual Leave"_s, u"2026-07-20"_s,
         u"2026-07-24"_s, 5, u"Personal travel."_s, u"rejected"_s},
        {u"lv-004"_s, u"sch-nhh"_s, u"stf-010"_s, u"Lucy Chebet"_s, u"Compassionate Leave"_s,
         u"2026-06-15"_s, u"2026-06-17"_s, 3, u"Bereavement in the family."_s, u"approved"_s},
        {u"lv-005"_s, u"sch-mpa"_s, u"stf-016"_s, u"Daniel Rotich"_s, u"Sick Leave"_s, u"2026-08-10"_s,
         u"2026-08-21"_s, 10, u"Recovering from surgery; medical certificate attached."_s, u"approved"_s},
        {u"lv-006"_s, u"sch-mpa"_s, u"stf-017"_s, u"Janet Adhiambo"_s, u"Annual Leave"_s, u"2026-09-07"_s,
         u"2026-09-11"_s, 5, u"Visiting family in Kisumu."_s, u"pending"_s},
    };
}

} // namespace kitabora
