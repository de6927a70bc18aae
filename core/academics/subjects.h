#pragma once

#include "core/store/recorddescription.h"
#include <QHash>

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;
struct Stores;
struct Assessment;

struct SubjectPaper {
    QString code; // "P1", "P2", "P3": the key marks carry
    QString name;
    double weight = 0;
    double maxScore = 0;
    std::optional<QString> description; // "practical" in it marks a practical paper

    friend bool operator==(const SubjectPaper&, const SubjectPaper&) = default;
};

struct Subject {
    QString id;
    QString schoolId;
    QString name; // screens and the timetable match subjects by name
    QString code;
    QString department;
    QString level;                             // "Form 1–4", "Grade 4–8"
    QString teacher;                           // subject head, shown only
    std::optional<QList<SubjectPaper>> papers; // absent or empty: a single paper

    friend bool operator==(const Subject&, const Subject&) = default;
};

struct TeachingAllocation {
    QString id;
    QString schoolId;
    QString staffId;
    QString subjectId;
    QString classId;
    QString streamId;

    friend bool operator==(const TeachingAllocation&, const TeachingAllocation&) = default;
};

QList<Subject> demonstrationSubjects();

struct SubjectStore {
    QList<Subject> subjects;
    // School id -> allocations. While synthesiserEnabled is on, a school
    // without a group gets its allocations derived from staff and streams on
    // first use, kept until the next load; otherwise it has none.
    mutable QHash<QString, QList<TeachingAllocation>> allocations;
    bool synthesiserEnabled = false;
};

QList<Subject> subjects(const Stores& stores, const QString& schoolId);
std::optional<Subject> subjectById(const Stores& stores, const QString& subjectId);
// The class number (trailing number of the name, else 0) lies in the first
// "a–b" / "a-b" range of the level; a level without a range offers every class.
bool subjectOffersClass(const Subject& subject, const QString& className);

QList<TeachingAllocation> teachingAllocations(const Stores& stores, const QString& schoolId);
QList<TeachingAllocation> allocationsOfStaff(const Stores& stores, const QString& schoolId,
                                             const QString& staffId);
std::optional<TeachingAllocation> allocationFor(const Stores& stores, const QString& schoolId,
                                                const QString& subjectId, const QString& streamId);
// Empties every school's group, then files each row under its school.
void loadTeachingAllocations(Stores& stores, const QList<TeachingAllocation>& rows);

// The subject's papers when the assessment is papered and the subject has
// papers; otherwise empty (one mark against the assessment's maxScore).
QList<SubjectPaper> papersFor(const Stores& stores, const QString& schoolId,
                              const QString& subjectId, const Assessment& assessment);

const RecordDescription<SubjectPaper>& describe(Tag<SubjectPaper>);
const RecordDescription<Subject>& describe(Tag<Subject>);
const RecordDescription<TeachingAllocation>& describe(Tag<TeachingAllocation>);

// Bootstrap step 4: subjects, then allocations grouped by school.
BootstrapStep subjectsStep();
BootstrapStep allocationsStep();

} // namespace kitabora
