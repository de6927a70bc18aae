#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace kitabora {

// One score of one student in one assessment for one subject, and one paper
// where the assessment is papered.
struct Mark {
    QString id;
    QString schoolId;
    QString studentId;
    QString subjectId;
    QString assessmentId;
    std::optional<QString> paperCode; // "P1", "P2", "P3"; absent for a single mark
    double score = 0;                 // out of the paper's or the assessment's maxScore
    QString enteredBy;                // staff id
    QString enteredAt;                // ISO 8601 UTC, first entry
    std::optional<QString> editedAt;  // ISO 8601 UTC, last change of the score

    friend bool operator==(const Mark&, const Mark&) = default;
};

// A teacher's submission of one sheet (assessment, subject, stream); a locked
// submission closes mark entry for the sheet.
struct MarkSubmission {
    QString id;
    QString schoolId;
    QString assessmentId;
    QString subjectId;
    QString streamId;
    QString staffId;
    QString submittedAt;
    QString status;                    // "locked" or "unlocked"
    std::optional<QString> unlockedBy; // a staff id, a user id or "principal"
    std::optional<QString> unlockedAt;

    friend bool operator==(const MarkSubmission&, const MarkSubmission&) = default;
};

// The client form of both travels in the marks calls of the school service.
const RecordDescription<Mark>& describe(Tag<Mark>);
const RecordDescription<MarkSubmission>& describe(Tag<MarkSubmission>);

struct SubjectCompletion {
    QString subjectId;
    int expected = 0;  // sheets that should be submitted
    int submitted = 0; // locked submissions

    friend bool operator==(const SubjectCompletion&, const SubjectCompletion&) = default;
};

// A stored mark whose texts are numbers in the store's text table, so that a
// large school's marks take a few dozen bytes each. Engines read these rows
// directly; `marks` turns them back into Mark records.
struct MarkRow {
    double score = 0;
    qint32 school = -1;
    qint32 assessment = -1;
    qint32 subject = -1;
    qint32 student = -1;
    qint32 stream = -1; // the stream named in a synthesised mark's id; -1 in other ids
    qint32 paper = -1;  // -1: no paper code
    qint32 enteredBy = -1;
    qint32 enteredAt = -1;
    qint32 editedAt = -1; // -1: never edited
    qint32 id = -1;       // -1: the id follows from the parts above
};

// What identifies a mark: school, assessment, subject, student and paper code.
struct MarkKey {
    qint32 school = -1;
    qint32 assessment = -1;
    qint32 subject = -1;
    qint32 student = -1;
    qint32 paper = -1;

    friend bool operator==(const MarkKey&, const MarkKey&) = default;
};

inline size_t qHash(const MarkKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.school, k.assessment, k.subject, k.student, k.paper);
}

// A run of consecutive rows of one school, assessment and subject.
struct MarkRowRun {
    qint32 school = -1;
    qint32 assessment = -1;
    qint32 subject = -1;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The marks and submissions of every school. Built on the first read (by the
// synthesiser when it is enabled), then changed only by the mark writes, until
// resetMarks drops it after a load so the next read builds it from the new data.
struct MarkStore {
    QList<MarkRow> rows;
    QList<MarkSubmission> submissions;
    // Every distinct text the rows refer to, each once.
    QList<QString> texts;
    // Keys view the texts' own characters, which stay where they are: a text
    // is never changed or dropped once added. Engines look up every student
    // of a school here, so the hash is the short one.
    struct TextKey {
        QStringView text;
        friend bool operator==(TextKey a, TextKey b) noexcept { return a.text == b.text; }
        friend std::size_t qHash(TextKey key, std::size_t seed) noexcept;
    };
    QHash<TextKey, qint32> textIndex;
    // The first row of each key; filled by the first write that needs it and
    // dropped whenever rows move.
    QHash<MarkKey, qsizetype> rowIndex;
    bool built = false;
    bool synthesiserEnabled = false; // the demonstration data turns it on
    int version = 0;                 // raised by every write
    // The rows' runs (see rowRuns), as of the rows they were worked out from.
    struct RunCache {
        int version = -1;
        const MarkRow* rows = nullptr;
        qsizetype rowCount = -1;
        std::vector<MarkRowRun> runs;
    };
    mutable RunCache runCache;

    qint32 intern(const QString& text);
    qint32 find(const QString& text) const; // -1 when no row refers to the text
    QString text(qint32 index) const;       // "" for -1
};

// The rows as runs of one school, assessment and subject, in row order.
// Marks are stored a sheet at a time, so a subject's marks of one assessment
// mostly lie together (a mark added later starts a run of its own), and a
// reader that wants a few assessments' marks reads those runs and skips the
// rest. Worked out again by the first reader after any write (one pass over
// the rows); like the store's first build, under the same access rules as
// any other read of the store.
const std::vector<MarkRowRun>& rowRuns(const MarkStore& store);

// The mark's id: its own text, or the one its parts give (the synthesiser's
// form names the stream, the form of marks added by a save does not).
QString markIdOf(const MarkStore& store, const MarkRow& row);
// The row of a mark, keeping of its id only what the parts do not give, so
// that the same mark always makes the same row.
MarkRow markRowOf(MarkStore& store, const Mark& mark);

} // namespace kitabora
