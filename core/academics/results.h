#pragma once

#include "core/academics/grading.h"
#include "core/store/stores.h" // TermOption

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
QList<StudentTermResult> termResults(const Stores& stores, const QString& schoolId,
                                     const QString& termId);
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
using TermResultsOf = std::function<const QList<StudentTermResult>&(const QString& termId)>;
TeacherPerformance teacherPerformance(const Stores& stores, const QString& schoolId,
                                      const QString& staffId, const QString& termId,
                                      const QList<TermOption>& termOptions,
                                      const TermResultsOf& resultsOf);

} // namespace kitabora
