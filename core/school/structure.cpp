/*
 * Fills the structure store with two demonstration schools and answers look-ups in it. The records
 * point at each other by id text alone: a stream names its class, and the lists other than schools
 * name their school. Single-record look-ups walk a list from the front, so the first match wins.
 * Those that may find nothing return an empty optional, while settings fall back to defaults.
 * Apart from schools(), which refers to the store's own list, results are copies, and changing
 * them leaves the store alone; setSchoolSettings is the one function here that writes to an
 * existing store.
 */
#include "core/school/structure.h"

#include "core/store/stores.h"
#include "core/util/records.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// One row of class data. The suffix completes the ids, so "f1" becomes "cls-nhh-f1", and "g4"
// becomes both "cls-mpa-g4" and "str-mpa-g4".
struct ClassSeed {
    const char16_t* suffix;
    const char16_t* name;
    const char16_t* level;
    const char16_t* teacher;
    int students;
};

// classSuffix must repeat the suffix of a class row: it is joined into the stream's classId, and
// classById finds the class only if both texts agree.
struct StreamSeed {
    const char16_t* suffix;
    const char16_t* classSuffix;
    const char16_t* name;
    const char16_t* teacher;
    int students;
};

QString s(const char16_t* text) {
    // Reads up to the terminating zero, so the text must be zero-terminated, as the literals in
    // the rows are.
    return QString::fromUtf16(text);
}

} // namespace

StructureStore StructureStore::demonstration() {
    StructureStore st;
    st.schools = {
        {u"sch-nhh"_s, u"Nyandarua Hills High School"_s, u"NHH"_s, u"secondary"_s,
         u"Excellence Through Discipline"_s, u"Nyandarua"_s, u"P.O. Box 214-20300, Ol Kalou"_s,
         u"+254 712 480 210"_s, u"info@nyandaruahills.ac.ke"_s},
        {u"sch-mpa"_s, u"Mwangaza Primary Academy"_s, u"MPA"_s, u"primary"_s,
         u"Light for Every Child"_s, u"Kiambu"_s, u"P.O. Box 88-00900, Kiambu"_s,
         u"+254 722 613 455"_s, u"office@mwangaza.ac.ke"_s},
    };

    // Only 2026 is flagged current, the year of the reference date; the ids come out as
    // "ay-nhh-2026" and the like.
    for (int y : {2024, 2025, 2026})
        st.academicYears.append({u"ay-nhh-"_s + QString::number(y), u"sch-nhh"_s, y, y == 2026});
    for (int y : {2025, 2026})
        st.academicYears.append({u"ay-mpa-"_s + QString::number(y), u"sch-mpa"_s, y, y == 2026});

    // The flagged terms are those whose dates hold the reference date 2026-08-13, which for the
    // primary school is the last day of term. The flag is stored, not worked out from the dates,
    // so moving the reference date may mean moving the flags too.
    st.terms = {
        {u"term-nhh-25-3"_s, u"sch-nhh"_s, 2025, 3, u"2025-08-25"_s, u"2025-11-21"_s, false},
        {u"term-nhh-26-1"_s, u"sch-nhh"_s, 2026, 1, u"2026-01-05"_s, u"2026-04-10"_s, false},
        {u"term-nhh-26-2"_s, u"sch-nhh"_s, 2026, 2, u"2026-05-04"_s, u"2026-08-14"_s, true},
        {u"term-nhh-26-3"_s, u"sch-nhh"_s, 2026, 3, u"2026-08-31"_s, u"2026-11-20"_s, false},
        {u"term-mpa-25-3"_s, u"sch-mpa"_s, 2025, 3, u"2025-08-25"_s, u"2025-11-20"_s, false},
        {u"term-mpa-26-1"_s, u"sch-mpa"_s, 2026, 1, u"2026-01-05"_s, u"2026-04-09"_s, false},
        {u"term-mpa-26-2"_s, u"sch-mpa"_s, 2026, 2, u"2026-05-04"_s, u"2026-08-13"_s, true},
        {u"term-mpa-26-3"_s, u"sch-mpa"_s, 2026, 3, u"2026-08-31"_s, u"2026-11-19"_s, false},
    };

    st.campuses = {
        {u"cam-nhh-main"_s, u"sch-nhh"_s, u"Main Campus"_s, u"Ol Kalou–Nyahururu Road"_s, true},
        {u"cam-nhh-annex"_s, u"sch-nhh"_s, u"Annex Campus"_s, u"Kasuku Trading Centre"_s, false},
        {u"cam-mpa-main"_s, u"sch-mpa"_s, u"Main Campus"_s, u"Kiambu Road"_s, true},
    };

    st.departments = {
        {u"dep-nhh-math"_s, u"sch-nhh"_s, u"Mathematics"_s, u"James Mwangi"_s, 6},
        {u"dep-nhh-lang"_s, u"sch-nhh"_s, u"Languages"_s, u"Grace Achieng"_s, 8},
        {u"dep-nhh-sci"_s, u"sch-nhh"_s, u"Sciences"_s, u"Samuel Kiprono"_s, 7},
        {u"dep-nhh-hum"_s, u"sch-nhh"_s, u"Humanities"_s, u"David Ouma"_s, 5},
        {u"dep-nhh-tech"_s, u"sch-nhh"_s, u"Technical & Applied"_s, u"Lucy Chebet"_s, 4},
        {u"dep-nhh-admin"_s, u"sch-nhh"_s, u"Administration"_s, u"Peter Otieno"_s, 9},
        {u"dep-mpa-lower"_s, u"sch-mpa"_s, u"Lower Primary"_s, u"Ann Jepkosgei"_s, 6},
        {u"dep-mpa-upper"_s, u"sch-mpa"_s, u"Upper Primary"_s, u"John Barasa"_s, 7},
        {u"dep-mpa-admin"_s, u"sch-mpa"_s, u"Administration"_s, u"Michael Maina"_s, 4},
    };

    // Student numbers equal the sum of the class's streams below: Form 3 has 79, from 40 in 3
    // North and 39 in 3 South. Change both together.
    const ClassSeed nhhClasses[] = {
        {u"f1", u"Form 1", u"Secondary", u"Brian Kiptoo", 88},
        {u"f2", u"Form 2", u"Secondary", u"Mary Njeri", 84},
        {u"f3", u"Form 3", u"Secondary", u"David Ouma", 79},
        {u"f4", u"Form 4", u"Secondary", u"Grace Achieng", 76},
    };
    for (const ClassSeed& c : nhhClasses)
        st.classes.append({u"cls-nhh-"_s + s(c.suffix), u"sch-nhh"_s, s(c.name), s(c.level),
                           s(c.teacher), c.students});
    const ClassSeed mpaClasses[] = {
        {u"g4", u"Grade 4", u"Junior School", u"Ann Jepkosgei", 35},
        {u"g5", u"Grade 5", u"Junior School", u"Daniel Rotich", 33},
        {u"g6", u"Grade 6", u"Junior School", u"Catherine Nekesa", 31},
        {u"g7", u"Grade 7", u"Junior Secondary", u"John Barasa", 30},
        {u"g8", u"Grade 8", u"Junior Secondary", u"Janet Adhiambo", 28},
    };
    for (const ClassSeed& c : mpaClasses)
        st.classes.append({u"cls-mpa-"_s + s(c.suffix), u"sch-mpa"_s, s(c.name), s(c.level),
                           s(c.teacher), c.students});

    // Store order matters: the student synthesiser walks streams in this order.
    const StreamSeed nhhStreams[] = {
        {u"f4n", u"f4", u"4 North", u"Grace Achieng", 38},
        {u"f4s", u"f4", u"4 South", u"Samuel Kiprono", 38},
        {u"f3n", u"f3", u"3 North", u"David Ouma", 40},
        {u"f3s", u"f3", u"3 South", u"Esther Wambui", 39},
        {u"f2n", u"f2", u"2 North", u"Mary Njeri", 42},
        {u"f2s", u"f2", u"2 South", u"James Mwangi", 42},
        {u"f1n", u"f1", u"1 North", u"Brian Kiptoo", 44},
        {u"f1s", u"f1", u"1 South", u"Faith Moraa", 44},
    };
    for (const StreamSeed& x : nhhStreams)
        st.streams.append({u"str-nhh-"_s + s(x.suffix), u"sch-nhh"_s,
                           u"cls-nhh-"_s + s(x.classSuffix), s(x.name), s(x.teacher), x.students});
    // Each primary class has a single stream, so the class rows serve twice and the stream takes
    // the class's name, teacher and student number.
    for (const ClassSeed& c : mpaClasses)
        st.streams.append({u"str-mpa-"_s + s(c.suffix), u"sch-mpa"_s, u"cls-mpa-"_s + s(c.suffix),
                           s(c.name), s(c.teacher), c.students});

    // The notification choices are not set for either school, so both keep the defaults.
    SchoolSettings nhh;
    nhh.expectedStartTime = u"07:15"_s;
    nhh.parentPortalEnabled = true;
    nhh.boardingEnabled = true;
    nhh.examClearance = {true, 20000};
    st.settings.insert(u"sch-nhh"_s, nhh);

    SchoolSettings mpa;
    mpa.expectedStartTime = u"07:30"_s;
    mpa.parentPortalEnabled = false;
    mpa.boardingEnabled = false;
    // A threshold is given although clearance is off; without it the default of 10000 would stand.
    mpa.examClearance = {false, 5000};
    st.settings.insert(u"sch-mpa"_s, mpa);
    return st;
}

// The list belongs to the store: callers see later changes through the reference, and must copy it
// to keep a snapshot.
const QList<School>& schools(const Stores& stores) {
    return stores.structure.schools;
}

std::optional<School> schoolById(const Stores& stores, const QString& schoolId) {
    for (const School& sc : stores.structure.schools)
        if (sc.id == schoolId)
            return sc;
    return std::nullopt;
}

QList<AcademicYear> academicYearsOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.structure.academicYears, schoolId);
}

QList<Term> termsOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.structure.terms, schoolId);
}

// Relies on the isCurrent flag and looks at no dates. If several terms of the school are flagged,
// the first in the store counts.
std::optional<Term> currentTerm(const Stores& stores, const QString& schoolId) {
    for (const Term& t : stores.structure.terms)
        if (t.schoolId == schoolId && t.isCurrent)
            return t;
    return std::nullopt;
}

std::optional<QString> currentTermId(const Stores& stores, const QString& schoolId) {
    if (auto t = currentTerm(stores, schoolId))
        return t->id;
    return std::nullopt;
}

// Labels are built from number and year, in store order, so the secondary school's demonstration
// list starts with "Term 3, 2025".
QList<TermOption> termOptions(const Stores& stores, const QString& schoolId) {
    QList<TermOption> out;
    for (const Term& t : stores.structure.terms)
        if (t.schoolId == schoolId)
            out.append(
                {t.id, u"Term "_s + QString::number(t.number) + u", "_s + QString::number(t.year)});
    return out;
}

QString defaultTermId(const Stores& stores, const QString& schoolId) {
    if (auto id = currentTermId(stores, schoolId))
        return *id;
    // With no current term the first in store order is taken, not the latest; the demonstration
    // terms run oldest first, so that would be Term 3 of 2025.
    const QList<TermOption> options = termOptions(stores, schoolId);
    return options.isEmpty() ? QString() : options.first().id;
}

QList<Campus> campusesOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.structure.campuses, schoolId);
}

QList<Department> departmentsOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.structure.departments, schoolId);
}

QList<SchoolClass> classesOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.structure.classes, schoolId);
}

QList<Stream> streamsOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.structure.streams, schoolId);
}

// Ids are searched across all schools, so a caller to whom the school matters has to compare
// schoolId on the result.
std::optional<SchoolClass> classById(const Stores& stores, const QString& classId) {
    for (const SchoolClass& c : stores.structure.classes)
        if (c.id == classId)
            return c;
    return std::nullopt;
}

std::optional<Stream> streamById(const Stores& stores, const QString& streamId) {
    for (const Stream& x : stores.structure.streams)
        if (x.id == streamId)
            return x;
    return std::nullopt;
}

std::optional<Stream> streamByName(const Stores& stores, const QString& schoolId,
                                   const QString& name) {
    // Both school and name must match, as two schools may use the same stream name; the comparison
    // is case-sensitive.
    for (const Stream& x : stores.structure.streams)
        if (x.schoolId == schoolId && x.name == name)
            return x;
    return std::nullopt;
}

SchoolSettings schoolSettings(const Stores& stores, const QString& schoolId) {
    // value() adds nothing to the hash, so asking about an unknown school returns defaults and
    // leaves no entry behind.
    return stores.structure.settings.value(schoolId, SchoolSettings{});
}

void setSchoolSettings(Stores& stores, const QString& schoolId, const SchoolSettings& settings) {
    // Replaces the whole record. To change one field, read with schoolSettings, edit the copy and
    // store it again.
    stores.structure.settings.insert(schoolId, settings);
}

QString schoolShortId(const QString& schoolId) {
    // Four characters are dropped, the length of "sch-"; an id without that prefix comes back
    // whole.
    return schoolId.startsWith(u"sch-") ? schoolId.mid(4) : schoolId;
}

} // namespace kitabora
