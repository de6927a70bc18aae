#pragma once

#include "core/academics/markstore.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// Narrows `marks`; a mark passes the term filter when its assessment is one
// of the school's assessments of that term.
struct MarkFilter {
    std::optional<QString> assessmentId;
    std::optional<QString> subjectId;
    std::optional<QString> studentId;
    std::optional<QString> termId;
};

// One score to save; a blank cell is simply not sent.
struct MarkEntry {
    QString studentId;
    double score = 0;
    std::optional<QString> paperCode;

    friend bool operator==(const MarkEntry&, const MarkEntry&) = default;
};

// Every operation but marksVersion builds the store on first use.
int marksVersion(const Stores& stores);
QList<Mark> marks(const Stores& stores, const QString& schoolId, const MarkFilter& filter = {});
// Writes the entries, stamped with the clock's current time: a new mark is
// appended, a changed score replaced (editedAt set), an equal score left
// alone; a score that is not a finite number is not a mark and is skipped.
// Returns how many marks were added or changed; `writtenRows`, when given,
// receives the positions of those marks in the store's rows.
int saveMarks(Stores& stores, const QString& schoolId, const QString& assessmentId,
              const QString& subjectId, const QList<MarkEntry>& entries, const QString& enteredBy,
              QList<qsizetype>* writtenRows = nullptr);
std::optional<MarkSubmission> submissionFor(const Stores& stores, const QString& schoolId,
                                            const QString& assessmentId, const QString& subjectId,
                                            const QString& streamId);
QList<MarkSubmission> submissions(const Stores& stores, const QString& schoolId,
                                  const std::optional<QString>& assessmentId = std::nullopt);
// Locked school-wide, or the sheet's submission is locked.
bool isMarkEntryLocked(const Stores& stores, const QString& schoolId, const QString& assessmentId,
                       const QString& subjectId, const QString& streamId);
// Removes a teacher-created assessment with its marks and submissions; false
// (and nothing changes) for formal or unknown assessments.
bool deleteTeacherAssessment(Stores& stores, const QString& assessmentId);
// Locks the sheet for its teacher: its submission (made on the first
// submission, with the synthesiser's id) is stamped with the clock's time
// and the staff member, and any earlier unlock is cleared. Raises the version.
MarkSubmission submitMarks(Stores& stores, const QString& schoolId, const QString& assessmentId,
                           const QString& subjectId, const QString& streamId,
                           const QString& staffId);
// Reopens the submission; false when no submission has the id (the version
// still moves).
bool unlockSubmission(Stores& stores, const QString& submissionId, const QString& unlockedBy);
// Per subject, in order of first allocation: sheets expected (allocations x
// formal assessments of the term) and locked submissions of those sheets.
QList<SubjectCompletion> completionBySubject(const Stores& stores, const QString& schoolId,
                                             const QString& termId);

// The built store, for engines that read the rows without making Mark records.
const MarkStore& markStore(const Stores& stores);
// Works out now what the first reader of the marks would otherwise work out
// on the way (the built store and its rows' runs), for stores about to be
// shared by threads that only read them.
void prepareMarksForReaders(Stores& stores);
Mark markFromRow(const MarkStore& store, const MarkRow& row);

// Turns the synthesiser on for the demonstration schools' marks.
void addDemonstrationMarks(Stores& stores);
// Drops every mark and submission and raises the version; the next read
// builds the store again from the stores as they are then. The bootstrap
// loader calls it after every successful load.
void resetMarks(Stores& stores);
// Replaces the store with these marks and submissions (the service's stored
// ones); the synthesiser does not run over them.
void loadMarks(Stores& stores, const QList<Mark>& marks, const QList<MarkSubmission>& submissions);
// Lays stored marks and submissions over the current ones: a mark with the
// same school, assessment, subject, student and paper code, or a submission
// of the same sheet, is replaced in place; any other is appended. Raises the
// version once.
void applyMarkChanges(Stores& stores, const QList<Mark>& marks,
                      const QList<MarkSubmission>& submissions);

} // namespace kitabora
