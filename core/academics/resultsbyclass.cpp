/*
 * Boils one term's computed results down to views of a class: its subject means, its streams side
 * by side, and a single subject across its streams. Both entry points first check that the class,
 * and the subject where one is asked for, belongs to the school, then pick the term's students by
 * class name and put them in class position order. classResults converts them to full records once
 * and derives the subject means and stream comparison from that one list. subjectClassResults
 * walks the term's compact rows directly instead, following their indexes into the term's teacher
 * and grade tables.
 */
#include "core/academics/resultsbyclass.h"

#include "core/academics/subjects.h"
#include "core/store/stores.h"
#include "core/util/numeric.h"

#include <QHash>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// round1 of the mean of the means above 0: students without any mark are
// listed but do not pull a group's mean down.
double meanOfMarked(const QList<StudentTermResult>& results) {
    QList<double> means;
    for (const StudentTermResult& r : results)
        if (r.mean > 0)
            means.append(r.mean);
    // Means of 60, 0 and 70 average to 65, not 43.3; a list with nothing above 0 gives 0 without
    // calling mean on it.
    return means.isEmpty() ? 0 : round1(mean(means));
}

// The class's students in class ranking order.
QList<StudentTermResult> resultsOfClass(const TermResults& term, const QString& className) {
    QList<StudentTermResult> out;
    for (const TermStudentResult& r : term.students)
        if (r.className == className)
            out.append(term.record(r));
    // Stable, so students sharing a position keep their order from the term.
    std::stable_sort(out.begin(), out.end(),
                     [](const StudentTermResult& a, const StudentTermResult& b) {
                         return a.positionInClass < b.positionInClass;
                     });
    return out;
}

} // namespace

QList<SubjectMean> subjectMeansOf(const GradingScale& scale,
                                  const QList<StudentTermResult>& results) {
    QList<SubjectMean> out;
    // Maps a subject id to its slot in both out and percentages, which grow together. The slots
    // hold only until the final sort reorders out.
    QHash<QString, qsizetype> subjectAt;
    QList<QList<double>> percentages;
    for (const StudentTermResult& r : results)
        for (const SubjectTermResult& s : r.subjects) {
            auto it = subjectAt.constFind(s.subjectId);
            if (it == subjectAt.cend()) {
                // The size before the append is the index the new entry is about to get: 0 for the
                // first subject, 1 for the second.
                it = subjectAt.insert(s.subjectId, out.size());
                out.append({s.subjectId, s.subjectName, 0, {}, {}});
                percentages.append(QList<double>());
            }
            // Taken after the append above, which may move the list's storage and leave an earlier
            // reference dangling.
            SubjectMean& m = out[*it];
            if (!m.teacherNames.contains(s.teacherName))
                m.teacherNames.append(s.teacherName);
            // A subject without a percentage still keeps its entry and its teacher, but adds
            // nothing to the mean.
            if (s.pct)
                percentages[*it].append(*s.pct);
        }
    for (qsizetype i = 0; i < out.size(); ++i) {
        SubjectMean& m = out[i];
        m.mean = percentages.at(i).isEmpty() ? 0 : round1(mean(percentages.at(i)));
        m.grade = gradeWithScale(scale, m.mean);
    }
    // Subjects with equal means stay in order of first appearance.
    std::stable_sort(out.begin(), out.end(),
                     [](const SubjectMean& a, const SubjectMean& b) { return a.mean > b.mean; });
    return out;
}

std::optional<ClassResults> classResults(const Stores& stores, const QString& schoolId,
                                         const QString& classId, const TermResults& term) {
    const std::optional<SchoolClass> schoolClass = classById(stores, classId);
    // A class of another school gets the same answer as an unknown one.
    if (!schoolClass || schoolClass->schoolId != schoolId)
        return std::nullopt;
    ClassResults out;
    out.classId = classId;
    out.className = schoolClass->name;
    out.students = resultsOfClass(term, schoolClass->name);
    out.classMean = meanOfMarked(out.students);
    out.subjectMeans = subjectMeansOf(gradingScale(stores, schoolId), out.students);
    for (const Stream& stream : streamsOf(stores, schoolId)) {
        if (stream.classId != classId)
            continue;
        QList<StudentTermResult> members;
        // Searching only this class's students keeps out those of a like-named stream in another
        // class.
        for (const StudentTermResult& r : std::as_const(out.students))
            if (r.streamName == stream.name)
                members.append(r);
        // The size counts all members, with or without marks, while the mean leaves out those at
        // 0. A stream without students is still listed, with 0 for both.
        out.streamComparison.append(
            {stream.id, stream.name, meanOfMarked(members), int(members.size())});
    }
    std::stable_sort(
        out.streamComparison.begin(), out.streamComparison.end(),
        [](const StreamComparison& a, const StreamComparison& b) { return a.mean > b.mean; });
    return out;
}

std::optional<SubjectClassResults>
subjectClassResults(const Stores& stores, const QString& schoolId, const QString& subjectId,
                    const QString& classId, const TermResults& term) {
    const std::optional<SchoolClass> schoolClass = classById(stores, classId);
    const std::optional<Subject> subject = subjectById(stores, subjectId);
    if (!schoolClass || schoolClass->schoolId != schoolId || !subject ||
        subject->schoolId != schoolId)
        return std::nullopt;
    const GradingScale scale = gradingScale(stores, schoolId);
    SubjectClassResults out;
    out.subjectId = subjectId;
    out.subjectName = subject->name;
    QList<double> pcts;
    QHash<QString, int> counts;
    // The class's students in class ranking order, so that ties for best and
    // weakest go to the better-placed student.
    std::vector<const TermStudentResult*> students;
    for (const TermStudentResult& r : term.students)
        if (r.className == schoolClass->name)
            students.push_back(&r);
    std::stable_sort(students.begin(), students.end(),
                     [](const TermStudentResult* a, const TermStudentResult* b) {
                         return a->positionInClass < b->positionInClass;
                     });
    // Rows name their subject by index, so the id is resolved once before the walk.
    const qsizetype subjectAt = term.subjectIndex(subjectId);
    for (const TermStudentResult* r : students)
        for (const TermSubjectResult& s : term.subjectsOf(*r)) {
            if (s.subject != subjectAt)
                continue;
            // Counted before the percentage check, so a student who takes the subject but has no
            // mark still raises the total.
            ++out.studentsTotal;
            const QString& teacherName = term.teachers.at(s.teacher).name;
            if (!out.teacherNames.contains(teacherName))
                out.teacherNames.append(teacherName);
            if (!s.pct)
                break;
            pcts.append(*s.pct);
            const Student& student = term.student(*r);
            const SubjectStanding standing{student.id, student.name, student.admissionNo,
                                           term.streamName(*r), *s.pct};
            // Strict comparisons keep the first student met at a given percentage. In ranking
            // order, 72, 72, 40, 40 makes the first 72 best and the first 40 weakest; a lone
            // marked student is both.
            if (!out.best || *s.pct > out.best->pct)
                out.best = standing;
            if (!out.worst || *s.pct < out.worst->pct)
                out.worst = standing;
            // A negative index means the row has no grade; its percentage still counts in the
            // mean.
            if (s.grade >= 0)
                ++counts[term.grades.at(s.grade).grade];
            break;
        }
    out.studentsWithMarks = int(pcts.size());
    out.mean = pcts.isEmpty() ? 0 : round1(mean(pcts));
    out.grade = gradeWithScale(scale, out.mean);
    // Walking the scale's bands rather than the counts gives a band nobody reached an entry with
    // 0.
    for (const GradeBand& band : sortedBands(scale.bands))
        out.distribution.append({band.grade, counts.value(band.grade)});
    return out;
}

} // namespace kitabora
