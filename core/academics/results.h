#pragma once

#include "core/academics/grading.h"
#include "core/store/stores.h" // TermOption

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

namespace kitabora {

struct Stores;

struct PaperResult {
    QString code;
    QString name;
    double pct = 0; // one decimal
    std::optional<QString> description;

    friend bool operator==(const PaperResult&, const PaperResult&) = default;
};

struct SubjectTermResult {
    QString subjectId;
    QString subjectName;       // the id when the subject is unknown
    std::optional<double> pct; // one decimal; none without a counting mark
    std::optional<GradeResult> grade;
    QString teacherId;
    QString teacherName; // the id when the teacher is unknown
    int assessmentsCounted = 0;
    std::optional<QList<PaperResult>> papers; // only when some paper has marks

    friend bool operator==(const SubjectTermResult&, const SubjectTermResult&) = default;
};

struct StudentTermResult {
    QString studentId;
    QString studentName;
    QString admissionNo;
    QString className;
    QString streamName;
    QList<SubjectTermResult> subjects; // one per allocation of the stream
    double total = 0;                  // one decimal
    double mean = 0;                   // one decimal, from the rounded total
    GradeResult meanGrade;
    int positionInStream = 0;
    int streamSize = 0;
    int positionInClass = 0;
    int classSize = 0;

    friend bool operator==(const StudentTermResult&, const StudentTermResult&) = default;
};

struct SubjectMean {
    QString subjectId;
    QString subjectName;
    double mean = 0; // one decimal; 0 when nobody has a percentage
    GradeResult grade;
    QStringList teacherNames; // distinct, in order of first appearance

    friend bool operator==(const SubjectMean&, const SubjectMean&) = default;
};

// The results of a whole school's term as one table (TermResults). Each text
// a result shows (a subject, a teacher, a grade, a paper, a stream) is held
// once and referred to by its index; every student's subject results lie
// side by side in one list, and their paper results in another. `record`
// gives one student's result as a StudentTermResult of its own, as the
// results calls carry it.
struct TermSubject {
    QString id;
    QString name;               // the id when the subject is unknown
    QList<SubjectPaper> papers; // of the school's own subject
};

struct TermTeacher {
    QString id;
    QString name; // the id when the teacher is unknown
};

// A paper's sums over the counting assessments; its percentage is worked out
// when it is read, as most readers never ask for it.
struct TermPaperResult {
    qint32 paper = 0; // into the subject's papers
    double sum = 0;   // the paper's percentage times the assessment's weight, summed
    double weight = 0;
    double pct() const; // one decimal
};

struct TermSubjectResult {
    std::optional<double> pct; // one decimal; none without a counting mark
    qint32 subject = 0;        // into TermResults::subjects
    qint32 teacher = 0;        // into TermResults::teachers
    qint32 grade = -1;         // into TermResults::grades; -1 without a percentage
    qint32 assessmentsCounted = 0;
    qint32 firstPaper = 0; // into TermResults::paperResults
    qint32 paperCount = 0; // 0 unless some paper has marks
};

struct TermStudentResult {
    qint32 student = 0; // in the register TermResults holds: see TermResults::registered
    QString className;
    qint32 stream = 0;       // into TermResults::streamNames
    qint32 firstSubject = 0; // into TermResults::subjectResults
    qint32 subjectCount = 0; // one per allocation of the stream
    double total = 0;        // one decimal
    double mean = 0;         // one decimal, from the rounded total
    qint32 meanGrade = 0;    // into TermResults::grades
    int positionInStream = 0;
    int streamSize = 0;
    int positionInClass = 0;
    int classSize = 0;
};

struct TermResults {
    // The register the students were read from, its base part then its
    // synthetic part, shared with the stores rather than copied, so that the
    // table stays whole whatever becomes of the stores. Read it only: the
    // students are found by their place in it.
    QList<Student> registerBase;
    QList<Student> registerSynthetic;
    QList<TermStudentResult> students; // streams in store order, best first in each
    QList<TermSubjectResult> subjectResults;
    QList<TermPaperResult> paperResults;
    QList<TermSubject> subjects;
    QList<TermTeacher> teachers;
    QStringList streamNames;
    QList<GradeResult> grades;

    std::span<const TermSubjectResult> subjectsOf(const TermStudentResult& student) const;
    std::span<const TermPaperResult> papersOf(const TermSubjectResult& subject) const;
    // The student of the register at `index`: base part first.
    const Student& registered(qint32 index) const {
        return index < registerBase.size() ? registerBase.at(index)
                                           : registerSynthetic.at(index - registerBase.size());
    }
    const Student& student(const TermStudentResult& result) const {
        return registered(result.student);
    }
    const QString& streamName(const TermStudentResult& student) const {
        return streamNames.at(student.stream);
    }
    // The subject's index in `subjects`; -1 when no stream of the term is taught it.
    qsizetype subjectIndex(const QString& subjectId) const;
    StudentTermResult record(const TermStudentResult& result) const;
    // Every student's record, in the table's order.
    QList<StudentTermResult> records() const;
};

struct StreamResults {
    QString streamName;
    double streamMean = 0;             // over the students whose mean is above 0
    QList<StudentTermResult> students; // by positionInStream
    QList<SubjectMean> subjectMeans;   // highest mean first

    friend bool operator==(const StreamResults&, const StreamResults&) = default;
};

struct AllocationPerformance {
    QString subjectId;
    QString subjectName;
    QString streamName;
    std::optional<double> mean;
    int studentsWithMarks = 0;

    friend bool operator==(const AllocationPerformance&, const AllocationPerformance&) = default;
};

struct TermTrendPoint {
    QString termId;
    QString termLabel;
    std::optional<double> mean;

    friend bool operator==(const TermTrendPoint&, const TermTrendPoint&) = default;
};

struct TeacherPerformance {
    QString staffId;
    QString staffName; // the id when unknown
    std::optional<double> overallMean;
    QList<AllocationPerformance> allocations;
    QList<TermTrendPoint> termTrend; // one per term option, in their order

    friend bool operator==(const TeacherPerformance&, const TeacherPerformance&) = default;
};

// Every active student of every stream of the school for the term: streams in
// store order, each stream's students by mean, highest first. Computed from
// the stores on every call; nothing is kept.
TermResults termResults(const Stores& stores, const QString& schoolId, const QString& termId);
// None for a student who is not on any stream roster of the school.
std::optional<StudentTermResult> studentTermResult(const Stores& stores, const QString& schoolId,
                                                   const QString& studentId, const QString& termId);
StreamResults streamResults(const Stores& stores, const QString& schoolId,
                            const QString& streamName, const QString& termId);
// The teacher's allocations in the term, and the overall mean of every term
// of `termOptions`.
TeacherPerformance teacherPerformance(const Stores& stores, const QString& schoolId,
                                      const QString& staffId, const QString& termId,
                                      const QList<TermOption>& termOptions);
// The same, reading each term's results from `resultsOf` (the school's
// termResults of that term), for callers that keep them.
using TermResultsOf = std::function<const TermResults&(const QString& termId)>;
TeacherPerformance teacherPerformance(const Stores& stores, const QString& schoolId,
                                      const QString& staffId, const QString& termId,
                                      const QList<TermOption>& termOptions,
                                      const TermResultsOf& resultsOf);

} // namespace kitabora
