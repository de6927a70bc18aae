/*
 * Fills the stores with one generated school: its structure, staff, subjects, students, user
 * accounts, attendance and fees. Variation comes from hashing a record's id, usually with a
 * suffix, instead of from a random generator or the clock, so ids double as seeds and changing an
 * id format changes the data drawn from it. Builder runs its steps in a fixed order, because later
 * steps read back from the stores what earlier ones appended. Records refer to each other by id
 * or, for streams and classes, by name. The stores may hold other schools, so loops over shared
 * lists mostly filter by school id.
 */
#include "core/store/largeschool.h"

#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/hash.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Each name is a single word; student() cuts the family name out of a full name by its spaces.
// With 24 given and 20 family names there are 480 pairs, so names repeat in a large school and
// cannot serve as keys.
constexpr const char16_t* kGivenNames[] = {
    u"Achieng", u"Baraka", u"Chebet",  u"Daudi",    u"Eunice", u"Fidel",  u"Gathoni", u"Hassan",
    u"Imani",   u"Jabali", u"Kendi",   u"Lemayian", u"Makena", u"Nafula", u"Omari",   u"Pendo",
    u"Rehema",  u"Sifuna", u"Tumaini", u"Wekesa",   u"Zawadi", u"Kibet",  u"Nyokabi", u"Mumbua"};
constexpr const char16_t* kFamilyNames[] = {
    u"Odhiambo", u"Wanyama", u"Kirui",   u"Mugo",   u"Atieno",  u"Korir", u"Ndungu",
    u"Kemunto",  u"Opiyo",   u"Wairimu", u"Mutiso", u"Chelimo", u"Nyaga", u"Obuya",
    u"Kilonzo",  u"Jeptoo",  u"Gacheru", u"Owino",  u"Naliaka", u"Mbugua"};
constexpr const char16_t* kStreamNames[] = {u"Acacia", u"Baobab", u"Cedar", u"Jacaranda", u"Mvule",
                                            u"Mugumo", u"Nandi",  u"Olive", u"Podo",      u"Elgon"};
constexpr const char16_t* kCounties[] = {u"Nairobi", u"Kajiado", u"Machakos", u"Kiambu",
                                         u"Nakuru",  u"Kisumu",  u"Kakamega", u"Murang’a"};
// The order matters: kSubjectDepartment runs parallel to this list, and a subject's id and code
// come from its index. Index 3, Chemistry, becomes sub-lrg-04 with code 104.
constexpr const char16_t* kSubjects[] = {u"Mathematics",
                                         u"English",
                                         u"Kiswahili",
                                         u"Chemistry",
                                         u"Biology",
                                         u"Physics",
                                         u"History & Government",
                                         u"Geography",
                                         u"Business Studies",
                                         u"Computer Studies"};
constexpr const char16_t* kDepartments[] = {u"Mathematics", u"Languages", u"Sciences",
                                            u"Humanities", u"Technical & Applied"};
// Department of each subject above, by index into kDepartments.
constexpr int kSubjectDepartment[] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 4};

// First day of the second term, the one fees() bills, and the first day with registers.
constexpr char16_t kTermStart[] = u"2026-05-04";
// A day student owes 18500 + 2500 = 21000 and a boarder 37000; Form 4 adds 5000 to either. The
// part payments in fees() rely on 21000 being the smallest invoice.
constexpr qint64 kTuition = 18500;
constexpr qint64 kActivity = 2500;
constexpr qint64 kBoarding = 16000;

QString text(const char16_t* t) {
    return QString::fromUtf16(t);
}

// Pads but never cuts: padded(7, 3) is "007" and padded(12345, 4) stays "12345", so ids remain
// distinct when a count outgrows its width.
QString padded(int n, int width) {
    return QString::number(n).rightJustified(width, u'0');
}

// The suffix gives each draw a key of its own; with the bare key for both, the given and the
// family name would be tied to each other.
QString personName(const QString& key) {
    return text(pickFromList(QString(key + u"|given"), kGivenNames)) + u' ' +
           text(pickFromList(QString(key + u"|family"), kFamilyNames));
}

// Three separate draws fill the groups: 4, 27 and 905 give "+254 704 027 905". The padding keeps
// the length constant.
QString phoneFor(const QString& key) {
    return u"+254 7"_s + padded(pickInRange(key, 0, 99), 2) + u' ' +
           padded(pickInRange(QString(key + u"|a"), 0, 999), 3) + u' ' +
           padded(pickInRange(QString(key + u"|b"), 0, 999), 3);
}

// The school days from the term's first day up to the reference date.
QStringList schoolDays() {
    QStringList days;
    // Dates are compared as text, which works because year-month-day strings with leading zeros
    // sort in date order. Qt numbers Monday 1 to Sunday 7, so up to 5 means a weekday; public
    // holidays are not left out. A reference date before the term's start gives an empty list, and
    // then no registers.
    for (QString d = text(kTermStart); d <= kReferenceDate; d = addDays(d, 1))
        if (parseDate(d).dayOfWeek() <= 5)
            days.append(d);
    return days;
}

// Appends one school to the stores, which it refers to and does not own. It is meant for a single
// build(): the teachers collected by staff() stay in the object for the later steps.
class Builder {
public:
    Builder(Stores& stores, const LargeSchoolShape& shape)
        : m_s(stores)
        , m_shape(shape)
        , m_id(text(kLargeSchoolId)) {}

    // The order is a dependency chain. staff() names class teachers on the streams of structure();
    // the allocations need the teachers; users() reads the allocations and the first student;
    // attendance() needs students and streams with their teachers; fees() looks up the bursar and
    // writes balances onto the students.
    void build() {
        structure();
        staff();
        subjectsAndAllocations();
        students();
        users();
        attendance();
        fees();
    }

private:
    QString classId(int form) const { return u"cls-lrg-f"_s + QString::number(form); }
    // Past the letters and the names, a round number follows, so that every
    // stream of a very large school keeps an id and a name of its own.
    QString streamId(int form, int s) const {
        // The letter repeats after 26 streams and the round number tells them apart: in form 1,
        // stream 0 is str-lrg-f1a, stream 26 is str-lrg-f1a2 and stream 27 is str-lrg-f1b2.
        const QString id = u"str-lrg-f"_s + QString::number(form) + QChar(u'a' + s % 26);
        return s < 26 ? id : id + QString::number(s / 26 + 1);
    }
    // The name is also the link between a student and a stream, since attendance() groups by it,
    // so it has to be unique within the school. In form 1, stream 0 is "1 Acacia" and stream 10 is
    // "1 Acacia 2".
    QString streamName(int form, int s) const {
        constexpr int names = int(std::size(kStreamNames));
        const QString name = QString::number(form) + u' ' + text(kStreamNames[s % names]);
        return s < names ? name : name + u' ' + QString::number(s / names + 1);
    }
    QString staffId(int n) const { return u"stf-lrg-"_s + padded(n, 3); }

    void structure() {
        StructureStore& st = m_s.structure;
        st.schools.append({m_id, u"Lang'ata Ridge Secondary School"_s, u"LRG"_s, u"secondary"_s,
                           u"Rise and Serve"_s, u"Nairobi"_s, u"P.O. Box 4410-00509, Nairobi"_s,
                           u"+254 720 455 118"_s, u"office@langataridge.ac.ke"_s});
        st.academicYears.append({u"ay-lrg-2026"_s, m_id, 2026, true});
        st.terms.append(
            {u"term-lrg-26-1"_s, m_id, 2026, 1, u"2026-01-05"_s, u"2026-04-10"_s, false});
        st.terms.append(
            {u"term-lrg-26-2"_s, m_id, 2026, 2, text(kTermStart), u"2026-08-14"_s, true});
        st.terms.append(
            {u"term-lrg-26-3"_s, m_id, 2026, 3, u"2026-08-31"_s, u"2026-11-20"_s, false});
        st.campuses.append({u"cam-lrg-main"_s, m_id, u"Main Campus"_s, u"Lang'ata Road"_s, true});
        for (int d = 0; d < int(std::size(kDepartments)); ++d)
            st.departments.append({u"dep-lrg-"_s + QString::number(d + 1), m_id,
                                   text(kDepartments[d]), QString(), 0});
        // Forms are appended in ascending order with their streams in order. staff() and users()
        // both count on this sequence to match teachers with streams.
        for (int form = 1; form <= m_shape.forms; ++form) {
            st.classes.append({classId(form), m_id, u"Form "_s + QString::number(form),
                               u"Form "_s + QString::number(form), QString(),
                               m_shape.streamsPerForm * m_shape.studentsPerStream});
            for (int s = 0; s < m_shape.streamsPerForm; ++s)
                st.streams.append({streamId(form, s), m_id, classId(form), streamName(form, s),
                                   QString(), m_shape.studentsPerStream});
        }
        SchoolSettings settings;
        settings.boardingEnabled = true;
        settings.parentPortalEnabled = true;
        settings.examClearance.enabled = true;
        settings.examClearance.thresholdKES = 15000;
        setSchoolSettings(m_s, m_id, settings);
        m_s.grading.scales.insert(m_id, gradingScale844());
    }

    // 1 principal, 2 deputy, the last three bursar and two secretaries,
    // every other member a teacher of two subjects.
    void staff() {
        // The tests run from the top, so the first match wins. With 60 members, 58 is the bursar
        // and 59 and 60 are secretaries. With 4, member 2 is already the deputy and no bursar is
        // created.
        const int n = m_shape.staff;
        for (int i = 1; i <= n; ++i) {
            const QString id = staffId(i);
            StaffMember m;
            m.id = id;
            m.schoolId = m_id;
            m.staffNo = u"LRG-"_s + padded(i, 3);
            m.name = personName(id);
            m.role = i == 1       ? u"principal"_s
                     : i == 2     ? u"deputy"_s
                     : i == n - 2 ? u"bursar"_s
                     : i > n - 2  ? u"admin"_s
                                  : u"teacher"_s;
            m.phone = phoneFor(id);
            m.email = id + u"@langataridge.ac.ke";
            // Seven of the ten possible draws give TSC; just those members get a number, from
            // 300000 to 899999.
            m.employmentType = pickInRange(QString(id + u"|tsc"), 0, 9) < 7 ? u"TSC"_s : u"BOM"_s;
            if (m.employmentType == u"TSC")
                m.tscNumber = QString::number(300000 + pickInRange(id, 0, 599999));
            // This index picks the first subject and, for teaching roles, the department. A
            // teacher's second subject lies three places on, wrapping at the end: index 8 pairs
            // with 1. As the list has ten entries, the two always differ.
            const int first =
                pickInRange(QString(id + u"|subject"), 0, int(std::size(kSubjects)) - 1);
            if (m.role == u"teacher" || m.role == u"principal" || m.role == u"deputy") {
                m.subjects = {text(kSubjects[first])};
                if (m.role == u"teacher")
                    m.subjects.append(text(kSubjects[(first + 3) % std::size(kSubjects)]));
                m.department = text(kDepartments[kSubjectDepartment[first]]);
            } else {
                m.department = u"Administration"_s;
            }
            m.position = m.role == u"principal" ? u"Principal"_s
                         : m.role == u"deputy"  ? u"Deputy Principal"_s
                         : m.role == u"bursar"  ? u"Bursar"_s
                         : m.role == u"admin"   ? u"Secretary"_s
                                                : u"Teacher"_s;
            // Years run from 2008 to 2025. The day is drawn from 2 to 9 because the text before it
            // already holds the leading zero.
            m.joinDate = u"20"_s + padded(pickInRange(QString(id + u"|year"), 8, 25), 2) +
                         u"-01-0" + QString::number(pickInRange(QString(id + u"|day"), 2, 9));
            m.status =
                pickInRange(QString(id + u"|leave"), 0, 29) == 0 ? u"on-leave"_s : u"active"_s;
            // Both lists take the member after all its fields are set, as m_teachers holds copies
            // that would miss later changes. The principal and the deputy have a subject but are
            // not in m_teachers, so they get no allocations or streams.
            m_s.staff.members.append(m);
            if (m.role == u"teacher")
                m_teachers.append(m);
        }
        // Class teachers in turn; a stream's teacher is named on the stream.
        int t = 0;
        // The counter advances just for this school's streams, so the first teacher gets its first
        // stream. With more streams than teachers the turn starts again; with no teachers the
        // streams keep an empty class teacher.
        for (Stream& s : m_s.structure.streams)
            if (s.schoolId == m_id && !m_teachers.isEmpty())
                s.classTeacher = m_teachers.at(t++ % m_teachers.size()).name;
    }

    void subjectsAndAllocations() {
        QList<TeachingAllocation> allocations;
        for (int i = 0; i < int(std::size(kSubjects)); ++i) {
            Subject sub;
            sub.id = u"sub-lrg-"_s + padded(i + 1, 2);
            sub.schoolId = m_id;
            sub.name = text(kSubjects[i]);
            sub.code = QString::number(101 + i);
            sub.department = text(kDepartments[kSubjectDepartment[i]]);
            sub.level = u"Form 1–4"_s;
            // Stored before its teachers are looked up, so a subject that nobody teaches still
            // exists, without a teacher or allocations.
            m_s.subjects.subjects.append(sub);
            // The teachers of the subject share its streams in turn.
            QList<StaffMember> teachers;
            for (const StaffMember& m : m_teachers)
                if (m.subjects.contains(sub.name))
                    teachers.append(m);
            if (teachers.isEmpty())
                continue;
            sub.teacher = teachers.first().name;
            // The store holds its own copy of the subject by now, so the teacher has to be set
            // there as well.
            m_s.subjects.subjects.last().teacher = sub.teacher;
            // The turn runs on across forms: with 3 teachers and 2 streams per form, form 2's
            // first stream goes to the third teacher and its second to the first again.
            int k = 0;
            for (int form = 1; form <= m_shape.forms; ++form)
                for (int s = 0; s < m_shape.streamsPerForm; ++s)
                    allocations.append({u"alc-lrg-"_s + padded(allocations.size() + 1, 4), m_id,
                                        teachers.at(k++ % teachers.size()).id, sub.id,
                                        classId(form), streamId(form, s)});
        }
        // Inserted as one list under the school id, replacing whatever list was there.
        m_s.subjects.allocations.insert(m_id, allocations);
    }

    void students() {
        // Runs through the whole school without restarting per form or stream, since the student
        // id is built from it.
        int n = 0;
        for (int form = 1; form <= m_shape.forms; ++form) {
            for (int s = 0; s < m_shape.streamsPerForm; ++s) {
                for (int i = 0; i < m_shape.studentsPerStream; ++i)
                    m_s.students.base.append(student(++n, form, s));
            }
        }
    }

    // Builds one student without touching the stores. The draws are keyed by the student id plus a
    // suffix, so n settles them, while form and stream set the years and the placement.
    Student student(int n, int form, int stream) const {
        Student st;
        st.id = u"stu-lrg-"_s + padded(n, 4);
        const QString& k = st.id;
        st.schoolId = m_id;
        // Form 1 entered in 2026 and form 4 in 2023. Birth years lie 14 years before intake, so a
        // form 1 student is born in 2012. Days stop at 28 to be valid in February too.
        const int intake = 2027 - form;
        st.admissionNo = u"LRG/"_s + QString::number(intake) + u'/' + padded(n, 4);
        st.name = personName(k) + u' ' + text(pickFromList(QString(k + u"|middle"), kFamilyNames));
        st.gender = hashText(QString(k + u"|gender")) % 2 == 0 ? u"F"_s : u"M"_s;
        st.className = u"Form "_s + QString::number(form);
        st.stream = streamName(form, stream);
        st.dateOfBirth = QString::number(intake - 14) + u'-' +
                         padded(pickInRange(QString(k + u"|m"), 1, 12), 2) + u'-' +
                         padded(pickInRange(QString(k + u"|d"), 1, 28), 2);
        st.admissionDate = QString::number(intake) + u"-01-0" +
                           QString::number(pickInRange(QString(k + u"|adm"), 5, 9));
        // One draw in 200 is suspended. Such a student is left out of the registers but is still
        // invoiced.
        st.status =
            pickInRange(QString(k + u"|status"), 0, 199) == 0 ? u"suspended"_s : u"active"_s;
        st.county = text(pickFromList(QString(k + u"|county"), kCounties));
        // The second word of the name is the family name; the third is an extra name from the same
        // list. Guardians share the second word.
        const QString family = st.name.section(u' ', 1, 1);
        Guardian first{text(pickFromList(QString(k + u"|g1"), kGivenNames)) + u' ' + family,
                       hashText(QString(k + u"|rel")) % 2 == 0 ? u"Mother"_s : u"Father"_s,
                       phoneFor(k + u"|g1"), std::nullopt};
        if (pickInRange(QString(k + u"|mail"), 0, 2) == 0)
            first.email = st.id + u"@parents.example.ke";
        // Added without a condition: users() takes the first guardian of a student without
        // checking for an empty list.
        st.guardians.append(first);
        if (pickInRange(QString(k + u"|g2n"), 0, 2) == 0)
            st.guardians.append(
                {text(pickFromList(QString(k + u"|g2"), kGivenNames)) + u' ' + family,
                 u"Guardian"_s, phoneFor(k + u"|g2"), std::nullopt});
        // The boarding fee depends on this exact text, both in the fee structure's item and in the
        // invoice amount.
        st.residence = pickInRange(QString(k + u"|res"), 0, 99) < 70 ? u"boarder"_s : u"day"_s;
        return st;
    }

    void users() {
        const QString principal = staffId(1);
        // Without a staff member the name and contacts stay empty and no staff id is set, which is
        // how the parent account starts out.
        auto user = [&](const QString& id, const StaffMember* m, const QString& role) {
            AppUser u;
            u.id = id;
            u.schoolId = m_id;
            u.name = m ? m->name : QString();
            u.email = m ? m->email : QString();
            u.phone = m ? m->phone : QString();
            u.role = role;
            if (m)
                u.staffId = m->id;
            u.status = u"active"_s;
            u.lastActive = u"2026-08-13 08:"_s + padded(pickInRange(id, 0, 59), 2);
            return u;
        };
        const QList<StaffMember>& members = m_s.staff.members;
        // The pointer leads into the stored list and is valid while that list is unchanged; user()
        // copies what it needs at once. An id that is not found gives nullptr.
        auto member = [&](const QString& id) -> const StaffMember* {
            for (const StaffMember& m : members)
                if (m.id == id)
                    return &m;
            return nullptr;
        };
        m_s.users.users.append(user(u"usr-lrg-001"_s, member(principal), u"principal"_s));
        m_s.users.users.append(user(u"usr-lrg-002"_s, member(staffId(2)), u"deputy"_s));
        // At most four teachers get accounts, numbered 003 to 006. The bursar and parent ids are
        // fixed, so fewer teachers leave a gap in the numbers.
        for (int t = 0; t < 4 && t < m_teachers.size(); ++t) {
            AppUser u = user(u"usr-lrg-"_s + padded(t + 3, 3), &m_teachers.at(t), u"teacher"_s);
            // Teachers were handed streams in turn, so teacher t has stream t.
            const int form = t / m_shape.streamsPerForm + 1;
            if (form <= m_shape.forms)
                u.assignments.append({u"classTeacherOf"_s, classId(form),
                                      streamId(form, t % m_shape.streamsPerForm), std::nullopt,
                                      std::nullopt, std::nullopt});
            for (const TeachingAllocation& a : m_s.subjects.allocations.value(m_id))
                if (a.staffId == m_teachers.at(t).id)
                    u.assignments.append({u"subjectTeacherOf"_s, a.classId, std::nullopt,
                                          a.subjectId, std::nullopt, std::nullopt});
            m_s.users.users.append(u);
        }
        m_s.users.users.append(
            user(u"usr-lrg-007"_s, member(staffId(m_shape.staff - 2)), u"bursar"_s));
        // The list may begin with students of another school, so the first one with this school's
        // id is taken. With no students the parent account is still created, without a child or
        // contact details.
        const Student* child = nullptr;
        for (const Student& s : m_s.students.base)
            if (s.schoolId == m_id) {
                child = &s;
                break;
            }
        AppUser parent = user(u"usr-lrg-008"_s, nullptr, u"parent"_s);
        if (child) {
            parent.name = child->guardians.first().name;
            parent.phone = child->guardians.first().phone;
            parent.email = child->guardians.first().email.value_or(QString());
            parent.assignments.append({u"guardianOf"_s, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, child->id});
        }
        m_s.users.users.append(parent);
    }

    // Records are kept for the days a student was not simply present; the
    // register of every stream counts the day.
    void attendance() {
        const QStringList days = schoolDays();
        // Holds pointers into the student list, so nothing may be added to that list while the
        // registers are built. Students who are not active are missing here and therefore from the
        // totals.
        QHash<QString, QList<const Student*>> byStream;
        for (const Student& s : m_s.students.base)
            if (s.schoolId == m_id && s.status == u"active")
                byStream[s.stream].append(&s);
        int recordNo = 0;
        int registerNo = 0;
        for (const QString& day : days) {
            for (const Stream& stream : m_s.structure.streams) {
                if (stream.schoolId != m_id)
                    continue;
                DailyRegister reg;
                reg.id = u"reg-lrg-"_s + padded(++registerNo, 5);
                reg.schoolId = m_id;
                reg.date = day;
                // The form is the last character of a class id: "cls-lrg-f3" gives "Form 3".
                reg.className = u"Form "_s + stream.classId.right(1);
                reg.stream = stream.name;
                reg.markedBy = stream.classTeacher;
                // A stream without active students yields an empty list here, and its register is
                // stored with zero counts.
                for (const Student* s : byStream.value(stream.name)) {
                    // Keyed by student and day, so a student's result varies from day to day. Of
                    // the 100 values, 8 to 99 are present and leave no record, 0 to 3 absent, 4 to
                    // 6 late and 7 excused.
                    const int draw = int(hashText(QString(s->id + u'|' + day)) % 100);
                    ++reg.total;
                    if (draw >= 8) {
                        ++reg.present;
                        continue;
                    }
                    StudentAttendanceRecord r;
                    r.id = u"att-lrg-"_s + padded(++recordNo, 6);
                    r.schoolId = m_id;
                    r.date = day;
                    r.studentId = s->id;
                    r.studentName = s->name;
                    r.className = s->className;
                    r.stream = s->stream;
                    if (draw < 4) {
                        r.status = u"absent"_s;
                        r.reason = draw < 2 ? u"Sick"_s : u"No reason given"_s;
                        ++reg.absent;
                    } else if (draw < 7) {
                        r.status = u"late"_s;
                        ++reg.late;
                    } else {
                        r.status = u"excused"_s;
                        r.reason = u"Medical appointment"_s;
                        // Excused counts as absent in the register, although the record says
                        // otherwise. Late has its own count and is not added to present, so
                        // present, absent and late add up to the total.
                        ++reg.absent;
                    }
                    m_s.attendance.studentRecords.append(r);
                }
                m_s.attendance.registers.append(reg);
            }
        }
    }

    void fees() {
        for (int form = 1; form <= m_shape.forms; ++form) {
            FeeStructure f;
            f.id = u"fee-lrg-f"_s + QString::number(form) + u"-26-2";
            f.schoolId = m_id;
            f.className = u"Form "_s + QString::number(form);
            f.term = 2;
            f.year = 2026;
            // These items and the invoice amount below are computed separately from the same
            // constants; a changed item has to be changed in both places, including the 5000 for
            // Form 4.
            f.items = {{u"Tuition"_s, kTuition, std::nullopt},
                       {u"Activity"_s, kActivity, std::nullopt},
                       {u"Boarding"_s, kBoarding, u"boarder"_s}};
            if (form == 4)
                f.items.append({u"KCSE Registration"_s, 5000, std::nullopt});
            m_s.fees.structures.append(f);
        }
        // staff() puts the bursar third from the end: of 60 members that is index 57, member 58.
        // This holds while the school's staff are the last in the list and number at least three.
        const QString bursar = m_s.staff.members.isEmpty()
                                   ? QString()
                                   : m_s.staff.members.at(m_s.staff.members.size() - 3).name;
        int paymentNo = 0;
        int invoiceNo = 0;
        // The loop variable is a modifiable reference because the unpaid balance is written back
        // to the stored student.
        for (Student& s : m_s.students.base) {
            if (s.schoolId != m_id)
                continue;
            Invoice inv;
            inv.id = u"inv-lrg-"_s + padded(++invoiceNo, 4);
            inv.schoolId = m_id;
            inv.invoiceNo = u"LRG-INV-"_s + padded(invoiceNo, 4);
            inv.studentId = s.id;
            inv.studentName = s.name;
            inv.className = s.className;
            inv.term = 2;
            inv.year = 2026;
            inv.amount = kTuition + kActivity + (s.residence == u"boarder" ? kBoarding : 0) +
                         (s.className == u"Form 4" ? 5000 : 0);
            inv.dueDate = u"2026-06-"_s + padded(pickInRange(QString(s.id + u"|due"), 1, 30), 2);
            // Part payments are whole thousands from 2000 to 17000. They stay below the smallest
            // invoice of 21000, so the status test further down cannot take one for paid.
            const int draw = int(hashText(QString(s.id + u"|paid")) % 100);
            // 55% paid, 30% part paid, 15% nothing paid yet.
            inv.paid = draw < 55   ? inv.amount
                       : draw < 85 ? double(pickInRange(QString(s.id + u"|part"), 2, 17) * 1000)
                                   : 0;
            inv.status = inv.paid >= inv.amount ? u"paid"_s
                         : inv.paid > 0         ? u"partial"_s
                                                : u"overdue"_s;
            s.feeBalance = inv.amount - inv.paid;
            m_s.fees.invoices.append(inv);

            // Full payments come in one or two instalments.
            const bool split = inv.paid >= inv.amount && hashText(QString(s.id + u"|split")) % 2;
            // Half the sum is rounded down to a whole thousand and the rest forms the second
            // instalment: 37000 splits into 18000 and 19000. Subtracting the first from the total
            // keeps the sum exact.
            const double firstAmount = split ? std::floor(inv.paid / 2000) * 1000 : inv.paid;
            for (double amount : {firstAmount, inv.paid - firstAmount}) {
                // Drops the zero second amount of an undivided payment and both amounts when
                // nothing was paid. As the number is raised after this check, receipt numbers have
                // no gaps.
                if (amount <= 0)
                    continue;
                Payment p;
                ++paymentNo;
                p.id = u"pay-lrg-"_s + padded(paymentNo, 5);
                p.schoolId = m_id;
                p.receiptNo = u"LRG-RCT-"_s + padded(paymentNo, 5);
                p.invoiceNo = inv.invoiceNo;
                p.studentName = s.name;
                p.amount = amount;
                // Drawn from the payment id, so two instalments of one invoice can differ in
                // method. The same draw chooses the form of the reference, which keeps the two in
                // step.
                const int method = pickInRange(p.id, 0, 9);
                p.method = method < 6 ? u"M-Pesa"_s : method < 9 ? u"Bank Transfer"_s : u"Cash"_s;
                p.reference = method < 6   ? u"S"_s + QString::number(hashText(p.id), 36).toUpper()
                              : method < 9 ? u"BT"_s + padded(pickInRange(p.id, 0, 999999), 6)
                                           : u"—"_s;
                // The offset of 0 to 90 days reaches from 4 May to 2 August 2026.
                p.date = addDays(u"2026-05-04", pickInRange(QString(p.id + u"|day"), 0, 90));
                p.receivedBy = bursar;
                m_s.payments.payments.append(p);
            }
        }
    }

    Stores& m_s;
    const LargeSchoolShape m_shape;
    const QString m_id;
    // This school's teachers in staff order, filled by staff(). Their position decides which
    // streams they lead and which of them get accounts.
    QList<StaffMember> m_teachers;
};

} // namespace

// Adds to the lists without looking for an existing copy, so a second call on the same stores
// would repeat the school's records under the same ids.
void makeLargeSchool(Stores& stores, const LargeSchoolShape& shape) {
    Builder(stores, shape).build();
}

// Divisions round down, so the school can come out smaller than asked. With four forms, 1000
// students give 250 per form, 5 streams of 50 and 30 staff; 30 students give one stream of 7 per
// form, 28 in all. The lower bounds keep at least one student in each stream, and 20 staff leave
// room for the special roles beside teachers.
LargeSchoolShape largeSchoolOfSize(int students) {
    LargeSchoolShape shape;
    const int perForm = qMax(1, students / shape.forms);
    // Below 100 students a form has a single stream; above that the rounding leaves 50 or more in
    // each, as 149 make 2 streams of 74.
    shape.streamsPerForm = qMax(1, perForm / 50);
    shape.studentsPerStream = qMax(1, perForm / shape.streamsPerForm);
    shape.staff = qMax(20, students * 3 / 100);
    return shape;
}

} // namespace kitabora
