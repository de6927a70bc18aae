/*
 * Builds the demonstration subjects, answers lookups on subjects and papers, and supplies the
 * teaching allocations that tie a staff member to a subject and a stream. Allocation queries go
 * through teachingAllocations, which returns a school's stored group or, when the synthesiser is
 * enabled, derives one and keeps it in the mutable hash. The derivation reads teachers, streams
 * and subjects from the same stores and uses subjectOffersClass to leave out classes beyond a
 * subject's level. Loading clears stored and derived groups alike, so a school that receives no
 * rows starts again at its next query.
 */
#include "core/academics/subjects.h"

#include "core/academics/assessments.h"
#include "core/store/stores.h"
#include "core/util/records.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Staff reduced to what the derivation needs. The subjects are names, not ids, because
// deriveAllocations compares them with Subject::name.
struct Teacher {
    QString id;
    QStringList subjects;
};

// Numbers the papers from 1 and uses one figure for both weight and maximum score: the first
// Kiswahili paper becomes P1, "Karatasi 1", 40 and 40. A description list shorter than three would
// give the missing papers an empty text, not an absent one, since value() returns a default
// QString.
QList<SubjectPaper> threePapers(double w1, double w2, double w3, const QString& prefix,
                                const QStringList& descriptions) {
    const double weights[] = {w1, w2, w3};
    QList<SubjectPaper> papers;
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        papers.append({u"P"_s + n, prefix + n, weights[i], weights[i], descriptions.value(i)});
    }
    return papers;
}

QList<SubjectPaper> sciencePapers() {
    return threePapers(80, 80, 40, u"Paper "_s, {u"Theory"_s, u"Theory"_s, u"Practical"_s});
}

// Walks back from the end over digits: "Form 3" stops at index 5 and gives 3, while "Form 3 East"
// ends in a letter and gives 0. A number too large for int also gives 0, because toInt returns
// that on failure.
int classNumber(const QString& className) {
    const QString name = className.trimmed();
    qsizetype start = name.size();
    while (start > 0 && name.at(start - 1).isDigit())
        --start;
    return start == name.size() ? 0 : name.mid(start).toInt();
}

qsizetype skipSpaces(QStringView text, qsizetype i) {
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

qsizetype digitsEnd(QStringView text, qsizetype i) {
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    return i;
}

// The first "a–b" or "a-b" in the text, blanks allowed around the dash.
std::optional<std::pair<int, int>> levelRange(QStringView level) {
    qsizetype i = 0;
    // Tries a run of digits as the lower bound, then looks for a dash and a second run. "Form 1–4"
    // has 1 at index 5, the dash at 6 and 4 at 7, which gives {1, 4}.
    while (i < level.size()) {
        if (!level.at(i).isDigit()) {
            ++i;
            continue;
        }
        const qsizetype aEnd = digitsEnd(level, i);
        const int a = level.sliced(i, aEnd - i).toInt();
        qsizetype k = skipSpaces(level, aEnd);
        if (k < level.size() && (level.at(k) == u'–' || level.at(k) == u'-')) {
            k = skipSpaces(level, k + 1);
            const qsizetype bEnd = digitsEnd(level, k);
            if (bEnd > k)
                return std::pair{a, level.sliced(k, bEnd - k).toInt()};
        }
        // aEnd lies past i, so the loop moves on even when the number starts no range: "Term 2
        // Form 1-4" drops the 2 and goes on to find 1-4.
        i = aEnd;
    }
    return std::nullopt;
}

// Deputies count as teachers here; staff with any other role are left out of the derivation.
QList<Teacher> teachersOf(const Stores& stores, const QString& schoolId) {
    QList<Teacher> teachers;
    for (const StaffMember& m : staffOf(stores, schoolId))
        if (m.role == u"teacher" || m.role == u"deputy")
            teachers.append({m.id, m.subjects});
    return teachers;
}

// Shares a subject's streams among its teachers in turn: with two candidates and three offered
// streams, the first teacher gets streams one and three and the second gets stream two. The
// outcome depends on the order of the teacher and stream lists.
QList<TeachingAllocation> deriveAllocations(const Stores& stores, const QString& schoolId) {
    const QList<Teacher> teachers = teachersOf(stores, schoolId);
    // Ensures that the fallback below has someone to offer; with no candidates, the remainder by
    // candidates.size() would divide by zero.
    if (teachers.isEmpty())
        return {};
    const QList<Stream> streams = streamsOf(stores, schoolId);
    QList<TeachingAllocation> out;
    for (const Subject& subject : subjects(stores, schoolId)) {
        QList<Teacher> candidates;
        for (const Teacher& t : teachers)
            if (t.subjects.contains(subject.name))
                candidates.append(t);
        // When nobody lists the subject by name, the whole teacher list shares it, so its streams
        // are still covered.
        if (candidates.isEmpty())
            candidates = teachers;
        qsizetype g = 0;
        for (const Stream& stream : streams) {
            const std::optional<SchoolClass> cls = classById(stores, stream.classId);
            // A skipped stream does not use up a teacher's turn, because g rises only after an
            // allocation is appended.
            if (!cls || !subjectOffersClass(subject, cls->name))
                continue;
            const Teacher& t = candidates.at(g % candidates.size());
            // The id is made of school, subject and stream but not the teacher, so a fresh
            // derivation gives the same id even if the turn falls to someone else.
            out.append({u"alloc-"_s + schoolId + u"-"_s + subject.id + u"-"_s + stream.id, schoolId,
                        t.id, subject.id, cls->id, stream.id});
            ++g;
        }
    }
    return out;
}

} // namespace

// Each set of papers here weighs 200 in total: 100 + 100, 60 + 80 + 60, 40 + 80 + 80 and 80 + 80 +
// 40.
QList<Subject> demonstrationSubjects() {
    const QString nhh = u"sch-nhh"_s;
    const QString mpa = u"sch-mpa"_s;
    // levelRange parses these level texts, so their digits and dash decide which classes get the
    // subject. Form 1 is inside this range but outside the "Form 2–4" of sub-009.
    const QString forms = u"Form 1–4"_s;
    const QString grades = u"Grade 4–8"_s;
    const QList<SubjectPaper> maths{{u"P1"_s, u"Paper 1"_s, 100, 100, std::nullopt},
                                    {u"P2"_s, u"Paper 2"_s, 100, 100, std::nullopt}};
    const QList<SubjectPaper> english{
        {u"P1"_s, u"Paper 1"_s, 60, 60, u"Functional skills"_s},
        {u"P2"_s, u"Paper 2"_s, 80, 80, u"Comprehension & literary appreciation"_s},
        {u"P3"_s, u"Paper 3"_s, 60, 60, u"Creative composition"_s}};
    QList<SubjectPaper> kiswahili =
        threePapers(40, 80, 80, u"Karatasi "_s, {u"Insha"_s, u"Lugha"_s, u"Fasihi"_s});
    return {
        {u"sub-001"_s, nhh, u"Mathematics"_s, u"MAT 121"_s, u"Mathematics"_s, forms,
         u"James Mwangi"_s, maths},
        {u"sub-002"_s, nhh, u"English"_s, u"ENG 101"_s, u"Languages"_s, forms, u"Grace Achieng"_s,
         english},
        {u"sub-003"_s, nhh, u"Kiswahili"_s, u"KIS 102"_s, u"Languages"_s, forms, u"Esther Wambui"_s,
         kiswahili},
        {u"sub-004"_s, nhh, u"Chemistry"_s, u"CHE 233"_s, u"Sciences"_s, forms, u"Samuel Kiprono"_s,
         sciencePapers()},
        {u"sub-005"_s, nhh, u"Biology"_s, u"BIO 231"_s, u"Sciences"_s, forms, u"Brian Kiptoo"_s,
         sciencePapers()},
        {u"sub-006"_s, nhh, u"Physics"_s, u"PHY 232"_s, u"Sciences"_s, forms, u"Peter Otieno"_s,
         sciencePapers()},
        {u"sub-007"_s, nhh, u"History & Government"_s, u"HAG 311"_s, u"Humanities"_s, forms,
         u"David Ouma"_s, std::nullopt},
        {u"sub-008"_s, nhh, u"Geography"_s, u"GEO 312"_s, u"Humanities"_s, forms, u"David Ouma"_s,
         std::nullopt},
        {u"sub-009"_s, nhh, u"Business Studies"_s, u"BST 565"_s, u"Technical & Applied"_s,
         u"Form 2–4"_s, u"Faith Moraa"_s, std::nullopt},
        {u"sub-010"_s, nhh, u"Computer Studies"_s, u"CST 451"_s, u"Technical & Applied"_s, forms,
         u"Lucy Chebet"_s, std::nullopt},
        {u"sub-011"_s, mpa, u"Mathematics"_s, u"MAT 401"_s, u"Upper Primary"_s, grades,
         u"John Barasa"_s, std::nullopt},
        {u"sub-012"_s, mpa, u"English"_s, u"ENG 402"_s, u"Lower Primary"_s, grades,
         u"Catherine Nekesa"_s, std::nullopt},
        {u"sub-013"_s, mpa, u"Kiswahili"_s, u"KIS 403"_s, u"Lower Primary"_s, grades,
         u"Ann Jepkosgei"_s, std::nullopt},
        {u"sub-014"_s, mpa, u"Science & Technology"_s, u"SCT 404"_s, u"Upper Primary"_s, grades,
         u"Janet Adhiambo"_s, std::nullopt},
        {u"sub-015"_s, mpa, u"Social Studies"_s, u"SST 405"_s, u"Upper Primary"_s, grades,
         u"Catherine Nekesa"_s, std::nullopt},
        {u"sub-016"_s, mpa, u"Creative Arts"_s, u"CRA 406"_s, u"Lower Primary"_s, grades,
         u"Daniel Rotich"_s, std::nullopt},
    };
}

QList<Subject> subjects(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.subjects.subjects, schoolId);
}

// Searches the subjects of all schools, so the id alone has to identify the subject; the first
// match wins.
std::optional<Subject> subjectById(const Stores& stores, const QString& subjectId) {
    for (const Subject& s : stores.subjects.subjects)
        if (s.id == subjectId)
            return s;
    return std::nullopt;
}

bool subjectOffersClass(const Subject& subject, const QString& className) {
    const auto range = levelRange(subject.level);
    if (!range)
        return true;
    // Both bounds are included: for "Form 2–4", the class "Form 4" passes and "Form 1" does not. A
    // class name with no trailing number counts as 0 and so falls outside any range that starts at
    // 1 or higher.
    const int n = classNumber(className);
    return n >= range->first && n <= range->second;
}

QList<TeachingAllocation> teachingAllocations(const Stores& stores, const QString& schoolId) {
    // constFind: a plain find would detach a hash shared with a copy of the
    // stores, a write the service's threads must not make on shared stores.
    const auto it = std::as_const(stores.subjects.allocations).constFind(schoolId);
    // A group that is present but empty is also an answer and is not derived again.
    if (it != stores.subjects.allocations.cend())
        return *it;
    if (!stores.subjects.synthesiserEnabled)
        return {};
    // The derived group is kept even when it is empty, so staff or streams added afterwards do not
    // alter it until the groups are cleared.
    return *stores.subjects.allocations.insert(schoolId, deriveAllocations(stores, schoolId));
}

QList<TeachingAllocation> allocationsOfStaff(const Stores& stores, const QString& schoolId,
                                             const QString& staffId) {
    QList<TeachingAllocation> out;
    for (const TeachingAllocation& a : teachingAllocations(stores, schoolId))
        if (a.staffId == staffId)
            out.append(a);
    return out;
}

// With several loaded rows for the same subject and stream, the earliest one in the group is
// returned.
std::optional<TeachingAllocation> allocationFor(const Stores& stores, const QString& schoolId,
                                                const QString& subjectId, const QString& streamId) {
    for (const TeachingAllocation& a : teachingAllocations(stores, schoolId))
        if (a.subjectId == subjectId && a.streamId == streamId)
            return a;
    return std::nullopt;
}

void loadTeachingAllocations(Stores& stores, const QList<TeachingAllocation>& rows) {
    // Derived groups go too. A school with no row then has no key at all, which lets
    // teachingAllocations derive for it; an empty group would prevent that.
    stores.subjects.allocations.clear();
    for (const TeachingAllocation& a : rows)
        stores.subjects.allocations[a.schoolId].append(a);
}

// An unpapered assessment, an unknown subject, a subject of another school and a subject without
// papers all give the same empty list, so a caller cannot tell them apart.
QList<SubjectPaper> papersFor(const Stores& stores, const QString& schoolId,
                              const QString& subjectId, const Assessment& assessment) {
    if (!isPapered(assessment))
        return {};
    for (const Subject& s : stores.subjects.subjects)
        if (s.id == subjectId && s.schoolId == schoolId)
            return s.papers.value_or(QList<SubjectPaper>{});
    return {};
}

} // namespace kitabora
