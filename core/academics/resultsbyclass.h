#pragma once

#include "core/academics/results.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;

// One stream of a class beside the others.
struct StreamComparison {
    QString streamId;
    QString streamName;
    double mean = 0; // the stream mean: students with a mean above 0
    int students = 0;

    friend bool operator==(const StreamComparison&, const StreamComparison&) = default;
};

// A class's term: its subject means, its streams side by side and its
// students ranked by their class position.
struct ClassResults {
    QString classId;
    QString className;
    double classMean = 0;                     // over the students whose mean is above 0
    QList<SubjectMean> subjectMeans;          // highest mean first
    QList<StreamComparison> streamComparison; // best stream first
    QList<StudentTermResult> students;        // by positionInClass

    friend bool operator==(const ClassResults&, const ClassResults&) = default;
};

struct SubjectStanding {
    QString studentId;
    QString name;
    QString admissionNo;
    QString streamName;
    double pct = 0;

    friend bool operator==(const SubjectStanding&, const SubjectStanding&) = default;
};

struct GradeCount {
    QString grade;
    int count = 0;

    friend bool operator==(const GradeCount&, const GradeCount&) = default;
};

// One subject across every stream of a class.
struct SubjectClassResults {
    QString subjectId;
    QString subjectName;
    double mean = 0; // 0 when nobody has a percentage
    GradeResult grade;
    QStringList teacherNames; // distinct, in order of first appearance
    int studentsWithMarks = 0;
    int studentsTotal = 0; // the class's students taking it; 0 when not taught there
    std::optional<SubjectStanding> best;
    std::optional<SubjectStanding> worst;
    QList<GradeCount> distribution; // every band of the scale, highest first

    friend bool operator==(const SubjectClassResults&, const SubjectClassResults&) = default;
};

// Subject means over a set of results: every subject met (in order of first
// appearance), the mean of the percentages that exist, highest first.
QList<SubjectMean> subjectMeansOf(const GradingScale& scale,
                                  const QList<StudentTermResult>& results);

// Both read `term`, the school's termResults of the term, so that a caller
// holding them computes nothing twice. None for a class of another school.
std::optional<ClassResults> classResults(const Stores& stores, const QString& schoolId,
                                         const QString& classId, const TermResults& term);
std::optional<SubjectClassResults>
subjectClassResults(const Stores& stores, const QString& schoolId, const QString& subjectId,
                    const QString& classId, const TermResults& term);

} // namespace kitabora
