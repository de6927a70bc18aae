#pragma once

#include "core/academics/markstore.h"
#include "core/academics/subjects.h"

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <optional>

namespace kitabora {

struct BootstrapStep;
struct Stores;

struct Assessment {
    QString id;
    QString schoolId;
    QString termId;
    QString name;
    QString type;      // "CAT", "midterm", "endterm", "project", "quiz", "homework", "assignment",
                       // "practical", "mock"
    double weight = 0; // 0 on a practice-only assessment
    double maxScore = 0; // of a single-paper entry
    bool isLocked = false;
    std::optional<QString> date;
    std::optional<QString> subjectId; // teacher-created: the only subject
    std::optional<QString> streamId;  // teacher-created: the only stream
    std::optional<QString> createdBy; // present exactly on teacher-created assessments
    std::optional<bool> practiceOnly;
    std::optional<QString> topic; // never blank when present

    friend bool operator==(const Assessment&, const Assessment&) = default;
};

struct AssessmentDraft {
    QString schoolId;
    QString termId;
    QString name;
    QString type;
    double maxScore = 0;
    double weight = 0;
    QString subjectId;
    QString streamId;
    QString createdBy;
    std::optional<QString> date;
    bool practiceOnly = false;
    QString topic;
};

// Only the given fields change. An empty date or a blank topic removes it.
struct AssessmentChanges {
    std::optional<QString> termId;
    std::optional<QString> name;
    std::optional<QString> type;
    std::optional<double> maxScore;
    std::optional<double> weight;
    std::optional<QString> subjectId;
    std::optional<QString> streamId;
    std::optional<QString> date;
    std::optional<bool> practiceOnly;
    std::optional<QString> topic;
};

QList<Assessment> demonstrationAssessments();

struct AssessmentStore {
    QList<Assessment> formal;
    // Generated practice assessments followed by those created in this
    // session; generated once on the first read while synthesiserEnabled
    // is on, and never rebuilt, not even by a bootstrap load.
    mutable QList<Assessment> teacher;
    mutable bool practiceGenerated = false;
    // Give the demonstration schools their practice quizzes, homework and CATs.
    bool synthesiserEnabled = false;
    int customCounter = 0;
    // The marks hang on the assessments; see MarkStore for when it is built.
    mutable MarkStore marks;
};

// Formal assessments first, then the teacher list; of the term when given.
QList<Assessment> assessments(const Stores& stores, const QString& schoolId,
                              const std::optional<QString>& termId = std::nullopt);
QList<Assessment> formalAssessments(const Stores& stores, const QString& schoolId,
                                    const std::optional<QString>& termId = std::nullopt);
QList<Assessment> assessmentsForAllocation(const Stores& stores, const QString& schoolId,
                                           const QString& termId, const QString& subjectId,
                                           const QString& streamId);
QList<Assessment> assessmentsCreatedBy(const Stores& stores, const QString& schoolId,
                                       const QString& staffId, const QString& termId);
std::optional<Assessment> assessmentById(const Stores& stores, const QString& id);
// Distinct topics of the school's assessments of the subject, in English (Kenya) collation order.
QStringList assessmentTopics(const Stores& stores, const QString& schoolId,
                             const QString& subjectId);

// "endterm" or "mock" and not practice-only: marked per paper where the subject has papers.
bool isPapered(const Assessment& assessment);

// Looks up a student's mark by paper code; "" asks for the mark without paper code.
using MarkLookup = std::function<std::optional<double>(const QString& paperCode)>;
// The weighted mean of the paper percentages found, else the single mark over
// maxScore; none when no usable mark exists. Not rounded, may exceed 100.
std::optional<double> assessmentPercent(const QList<SubjectPaper>& papers, double maxScore,
                                        const MarkLookup& lookup);

// The same rule over any callable, for engines that ask it for every student
// and subject. `lookup(i)` gives the mark of paper i of `papers`, or for -1
// the mark without paper code; none when there is no such mark.
template <typename Lookup>
std::optional<double> assessmentPercentWith(const QList<SubjectPaper>& papers, double maxScore,
                                            Lookup&& lookup) {
    const auto usable = [](const std::optional<double>& mark) {
        return mark && std::isfinite(*mark);
    };
    double sum = 0;
    double weights = 0;
    for (qsizetype i = 0; i < papers.size(); ++i) {
        const SubjectPaper& p = papers.at(i);
        if (p.maxScore <= 0)
            continue;
        const std::optional<double> mark = lookup(i);
        if (!usable(mark))
            continue;
        sum += *mark / p.maxScore * 100 * p.weight;
        weights += p.weight;
    }
    if (weights > 0)
        return sum / weights;

    if (maxScore <= 0)
        return std::nullopt;
    const std::optional<double> single = lookup(qsizetype(-1));
    if (!usable(single))
        return std::nullopt;
    return *single / maxScore * 100;
}

// Sets the lock of a formal assessment; false (and nothing changes) when no
// formal assessment has that id. The caller mirrors the change to the service.
bool setAssessmentLock(Stores& stores, const QString& id, bool locked);
Assessment createAssessment(Stores& stores, const AssessmentDraft& draft);
// Ignored (false) unless the assessment exists and is teacher-created.
bool updateAssessment(Stores& stores, const QString& id, const AssessmentChanges& changes);
// Teacher-created assessments only; false for formal or unknown ids.
bool removeAssessment(Stores& stores, const QString& id);

// A topic is kept trimmed, and a blank one is no topic.
std::optional<QString> trimmedTopic(const QString& topic);

const RecordDescription<Assessment>& describe(Tag<Assessment>);

// Bootstrap step 4: the formal assessments.
BootstrapStep assessmentsStep();

} // namespace kitabora
