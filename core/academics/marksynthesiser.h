#pragma once

#include "core/academics/marks.h"
#include "core/academics/subjects.h"

#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// Appends every school's demonstration marks and submissions to `into`:
// each teaching allocation, each assessment that applies to it, each
// student of the stream roster, in that order. The same stores always give
// the same marks.
void synthesiseMarks(const Stores& stores, MarkStore& into);

// Percentage points an illness-related absence in the week before the
// assessment date costs the student in the subject: 0, or min(30, 8 + 3n)
// for n absent days lying 0 to 7 days before.
int absencePenalty(const Stores& stores, const QString& schoolId, const QString& studentId,
                   const QString& subjectId, const std::optional<QString>& assessmentDate);

// One student's scores for an overall percentage p (already clamped to 5..99):
// one score against maxScore, or one per paper spread around p.
QList<MarkEntry> synthesisedScores(int p, const QList<SubjectPaper>& papers, double maxScore,
                                   const QString& studentId, const QString& subjectId);

// When the built-in formal assessments were marked; other formal
// assessments use "2026-06-01T09:00:00Z".
QString formalEntryTime(const QString& assessmentId);

} // namespace kitabora
