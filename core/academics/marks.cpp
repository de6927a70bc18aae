/*
 * Reads and writes the school's marks, which live as compact rows whose texts are numbers from the
 * store's intern table. Nearly every entry point goes through `builtStore`, which fills the store
 * on first use, and readers turn rows back into full `Mark` records. Writers raise the version,
 * which derived data such as the row runs is checked against, and find the row to change through
 * an index from `MarkKey` to row position. That index is built lazily and must be either empty or
 * complete, so anything that shifts row positions has to clear it.
 */
#include "core/academics/marks.h"

#include "core/academics/marksynthesiser.h"
#include "core/store/stores.h"

#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

MarkStore& builtStore(const Stores& stores) {
    // The flag is set before the synthesiser runs, so a read of the marks made during synthesis
    // gets the store as it stands instead of starting a second build. A store with the synthesiser
    // off is still marked built and simply stays empty.
    MarkStore& st = stores.assessments.marks;
    if (!st.built) {
        st.built = true;
        if (st.synthesiserEnabled)
            synthesiseMarks(stores, st);
    }
    return st;
}

MarkStore& builtStore(Stores& stores) {
    return builtStore(std::as_const(stores));
}

QString nowStamp(const Stores& stores) {
    return stores.clock.now().toUTC().toString(Qt::ISODate);
}

// An empty paper code is no paper code: the single mark of the assessment.
qint32 paperText(MarkStore& st, const std::optional<QString>& paperCode) {
    return paperCode && !paperCode->isEmpty() ? st.intern(*paperCode) : -1;
}

MarkKey keyOf(const MarkRow& row) {
    return {row.school, row.assessment, row.subject, row.student, row.paper};
}

// The first row of a key stays the one that writes find.
void addToIndex(MarkStore& st, qsizetype row) {
    const MarkKey key = keyOf(st.rows.at(row));
    // Rows may repeat a key, for instance after a load, which appends without checking. Only the
    // lowest position is indexed, so later writes change that row and leave the repeats as they
    // are.
    if (!st.rowIndex.contains(key))
        st.rowIndex.insert(key, row);
}

void ensureRowIndex(MarkStore& st) {
    // An empty index beside existing rows means it has not been built yet. Bulk loading and
    // deleting leave it that way, and the cost is paid by the next write that looks rows up.
    if (!st.rowIndex.isEmpty() || st.rows.isEmpty())
        return;
    st.rowIndex.reserve(st.rows.size());
    for (qsizetype i = 0; i < st.rows.size(); ++i)
        addToIndex(st, i);
}

void appendRow(MarkStore& st, const MarkRow& row) {
    st.rows.append(row);
    // Adds to the index only when it is already complete, or when this row is the only one, which
    // makes it complete. With 500 unindexed rows, indexing just the new one would leave a
    // non-empty index that `ensureRowIndex` takes for finished, and writes would then append
    // duplicates of the other 500.
    if (!st.rowIndex.isEmpty() || st.rows.size() == 1)
        addToIndex(st, st.rows.size() - 1);
}

bool sameSheet(const MarkSubmission& a, const MarkSubmission& b) {
    return a.schoolId == b.schoolId && a.assessmentId == b.assessmentId &&
           a.subjectId == b.subjectId && a.streamId == b.streamId;
}

} // namespace

int marksVersion(const Stores& stores) {
    return stores.assessments.marks.version;
}

const MarkStore& markStore(const Stores& stores) {
    return builtStore(stores);
}

void prepareMarksForReaders(Stores& stores) {
    // Called for the cache it fills; the returned runs are not needed here.
    rowRuns(builtStore(stores));
}

Mark markFromRow(const MarkStore& st, const MarkRow& row) {
    Mark m;
    m.id = markIdOf(st, row);
    m.schoolId = st.text(row.school);
    m.studentId = st.text(row.student);
    m.subjectId = st.text(row.subject);
    m.assessmentId = st.text(row.assessment);
    if (row.paper >= 0)
        m.paperCode = st.text(row.paper);
    m.score = row.score;
    m.enteredBy = st.text(row.enteredBy);
    m.enteredAt = st.text(row.enteredAt);
    if (row.editedAt >= 0)
        m.editedAt = st.text(row.editedAt);
    return m;
}

QList<Mark> marks(const Stores& stores, const QString& schoolId, const MarkFilter& filter) {
    const MarkStore& st = builtStore(stores);
    // A text no row refers to matches nothing.
    const auto wanted = [&st](const std::optional<QString>& value) -> std::optional<qint32> {
        return value ? std::optional<qint32>(st.find(*value)) : std::nullopt;
    };
    const qint32 school = st.find(schoolId);
    const std::optional<qint32> assessment = wanted(filter.assessmentId);
    const std::optional<qint32> subject = wanted(filter.subjectId);
    const std::optional<qint32> student = wanted(filter.studentId);
    // Each filter has three states: absent (no value, matches every row), known (an index of 0 or
    // more) and unknown to the intern table (-1). The unknown case must end here, since no row can
    // match it.
    if (school < 0 || assessment == -1 || subject == -1 || student == -1)
        return {};
    QSet<qint32> ofTerm;
    if (filter.termId) {
        for (const Assessment& a : assessments(stores, schoolId, *filter.termId))
            if (const qint32 i = st.find(a.id); i >= 0)
                ofTerm.insert(i);
        // A term with no assessments, or with none whose id the store has ever seen, cannot have
        // marks, so the scan of all rows is skipped.
        if (ofTerm.isEmpty())
            return {};
    }

    QList<Mark> out;
    for (const MarkRow& row : st.rows) {
        if (row.school != school || (assessment && row.assessment != *assessment) ||
            (subject && row.subject != *subject) || (student && row.student != *student) ||
            (filter.termId && !ofTerm.contains(row.assessment)))
            continue;
        out.append(markFromRow(st, row));
    }
    return out;
}

// Looks up each entry by its key and either edits the row in place or appends one. Entries are
// handled in order against the live index, so a repeated student in one call meets the row just
// written: 40 and then 55 for a new student leaves one row with 55 and an edit time, returns 2 and
// reports the same position twice.
int saveMarks(Stores& stores, const QString& schoolId, const QString& assessmentId,
              const QString& subjectId, const QList<MarkEntry>& entries, const QString& enteredBy,
              QList<qsizetype>* writtenRows) {
    MarkStore& st = builtStore(stores);
    const QString now = nowStamp(stores);
    // Raised once per call, even when every entry turns out to be equal or skipped.
    ++st.version;
    ensureRowIndex(st);
    const qint32 school = st.intern(schoolId);
    const qint32 assessment = st.intern(assessmentId);
    const qint32 subject = st.intern(subjectId);
    const qint32 stamp = st.intern(now);
    int written = 0;
    for (const MarkEntry& e : entries) {
        if (!std::isfinite(e.score))
            continue;
        MarkRow row;
        row.score = e.score;
        row.school = school;
        row.assessment = assessment;
        row.subject = subject;
        row.student = st.intern(e.studentId);
        row.paper = paperText(st, e.paperCode);
        const auto found = st.rowIndex.constFind(keyOf(row));
        if (found != st.rowIndex.cend()) {
            MarkRow& existing = st.rows[*found];
            // An equal score keeps its old edit time and is not reported, so saving an unchanged
            // sheet again writes nothing. When the score does change, the original `enteredBy` and
            // `enteredAt` stay.
            if (existing.score == e.score)
                continue;
            existing.score = e.score;
            existing.editedAt = stamp;
            if (writtenRows)
                writtenRows->append(*found);
        } else {
            row.enteredBy = st.intern(enteredBy);
            row.enteredAt = stamp;
            appendRow(st, row);
            if (writtenRows)
                writtenRows->append(st.rows.size() - 1);
        }
        ++written;
    }
    return written;
}

std::optional<MarkSubmission> submissionFor(const Stores& stores, const QString& schoolId,
                                            const QString& assessmentId, const QString& subjectId,
                                            const QString& streamId) {
    for (const MarkSubmission& s : builtStore(stores).submissions)
        if (s.schoolId == schoolId && s.assessmentId == assessmentId && s.subjectId == subjectId &&
            s.streamId == streamId)
            return s;
    return std::nullopt;
}

QList<MarkSubmission> submissions(const Stores& stores, const QString& schoolId,
                                  const std::optional<QString>& assessmentId) {
    QList<MarkSubmission> out;
    for (const MarkSubmission& s : builtStore(stores).submissions)
        if (s.schoolId == schoolId && (!assessmentId || s.assessmentId == *assessmentId))
            out.append(s);
    return out;
}

bool isMarkEntryLocked(const Stores& stores, const QString& schoolId, const QString& assessmentId,
                       const QString& subjectId, const QString& streamId) {
    builtStore(stores);
    const std::optional<Assessment> a = assessmentById(stores, assessmentId);
    if (a && a->isLocked)
        return true;
    const std::optional<MarkSubmission> s =
        submissionFor(stores, schoolId, assessmentId, subjectId, streamId);
    // An unlocked submission stays in the list, so its presence alone does not lock the sheet; the
    // status decides. A sheet that was never submitted is open unless its assessment is locked.
    return s && s->status == u"locked";
}

bool deleteTeacherAssessment(Stores& stores, const QString& assessmentId) {
    MarkStore& st = builtStore(stores);
    const std::optional<Assessment> a = assessmentById(stores, assessmentId);
    // Only assessments with a creator may go. The check comes before the version is raised, so a
    // refusal leaves the store untouched.
    if (!a || !a->createdBy)
        return false;
    ++st.version;
    if (const qint32 index = st.find(assessmentId); index >= 0) {
        st.rows.removeIf([index](const MarkRow& row) { return row.assessment == index; });
        // Removing rows moves the ones behind them, so every indexed position may be wrong. The
        // index is dropped whole and rebuilt by the next write that needs it.
        st.rowIndex.clear();
    }
    st.submissions.removeIf(
        [&assessmentId](const MarkSubmission& s) { return s.assessmentId == assessmentId; });
    removeAssessment(stores, assessmentId);
    return true;
}

MarkSubmission submitMarks(Stores& stores, const QString& schoolId, const QString& assessmentId,
                           const QString& subjectId, const QString& streamId,
                           const QString& staffId) {
    MarkStore& st = builtStore(stores);
    const QString now = nowStamp(stores);
    ++st.version;
    MarkSubmission s;
    s.id = u"sub-"_s + assessmentId + u'-' + streamId + u'-' + subjectId;
    s.schoolId = schoolId;
    s.assessmentId = assessmentId;
    s.subjectId = subjectId;
    s.streamId = streamId;
    s.staffId = staffId;
    s.submittedAt = now;
    s.status = u"locked"_s;
    for (MarkSubmission& existing : st.submissions)
        if (sameSheet(existing, s)) {
            // A repeated submission keeps the id it already had, so ids held elsewhere still find
            // it in `unlockSubmission`. The rest of the record is replaced, which also clears the
            // earlier unlock fields.
            s.id = existing.id;
            existing = s;
            return s;
        }
    st.submissions.append(s);
    return s;
}

bool unlockSubmission(Stores& stores, const QString& submissionId, const QString& unlockedBy) {
    MarkStore& st = builtStore(stores);
    const QString now = nowStamp(stores);
    ++st.version;
    for (MarkSubmission& s : st.submissions)
        if (s.id == submissionId) {
            s.status = u"unlocked"_s;
            s.unlockedBy = unlockedBy;
            s.unlockedAt = now;
            return true;
        }
    return false;
}

// Counts locked sheets once per subject and stream, then adds them up over the allocations. With 2
// formal assessments and a subject allocated in 3 streams, 6 sheets are expected; if one stream
// has locked both and the others none, 2 are submitted.
QList<SubjectCompletion> completionBySubject(const Stores& stores, const QString& schoolId,
                                             const QString& termId) {
    QSet<QString> formal;
    for (const Assessment& a : formalAssessments(stores, schoolId, termId))
        formal.insert(a.id);
    // Locked submissions of the term's formal assessments, per subject and stream.
    QHash<std::pair<QString, QString>, int> locked;
    for (const MarkSubmission& s : builtStore(stores).submissions)
        if (s.schoolId == schoolId && s.status == u"locked" && formal.contains(s.assessmentId))
            ++locked[{s.subjectId, s.streamId}];

    QList<SubjectCompletion> rows;
    // Holds positions in `rows` rather than pointers, because the list may move its elements as it
    // grows.
    QHash<QString, qsizetype> rowOf;
    for (const TeachingAllocation& alloc : teachingAllocations(stores, schoolId)) {
        auto it = rowOf.constFind(alloc.subjectId);
        if (it == rowOf.cend()) {
            it = rowOf.insert(alloc.subjectId, rows.size());
            rows.append({alloc.subjectId, 0, 0});
        }
        SubjectCompletion& row = rows[*it];
        row.expected += int(formal.size());
        row.submitted += locked.value({alloc.subjectId, alloc.streamId});
    }
    return rows;
}

void addDemonstrationMarks(Stores& stores) {
    MarkStore& st = stores.assessments.marks;
    st.synthesiserEnabled = true;
    // A store already read without the synthesiser is built again.
    if (st.built)
        resetMarks(stores);
}

// Starts from a fresh store but carries over the synthesiser switch and counts the version
// onwards, so a reader that remembers an old version sees the change. The intern table goes too,
// so text indices obtained before the reset must not be used afterwards.
void resetMarks(Stores& stores) {
    MarkStore& st = stores.assessments.marks;
    MarkStore fresh;
    fresh.synthesiserEnabled = st.synthesiserEnabled;
    fresh.version = st.version + 1;
    st = std::move(fresh);
}

void loadMarks(Stores& stores, const QList<Mark>& marks, const QList<MarkSubmission>& submissions) {
    resetMarks(stores);
    MarkStore& st = stores.assessments.marks;
    // Marking the store as built keeps `builtStore` from running the synthesiser over the loaded
    // rows. The row index stays empty until the first write.
    st.built = true;
    st.rows.reserve(marks.size());
    for (const Mark& m : marks)
        st.rows.append(markRowOf(st, m));
    st.submissions = submissions;
}

void applyMarkChanges(Stores& stores, const QList<Mark>& marks,
                      const QList<MarkSubmission>& submissions) {
    MarkStore& st = builtStore(stores);
    ++st.version;
    ensureRowIndex(st);
    for (const Mark& m : marks) {
        const MarkRow row = markRowOf(st, m);
        const auto found = st.rowIndex.constFind(keyOf(row));
        if (found != st.rowIndex.cend())
            st.rows[*found] = row;
        else
            appendRow(st, row);
    }
    for (const MarkSubmission& incoming : submissions) {
        const auto it =
            std::find_if(st.submissions.begin(), st.submissions.end(),
                         [&](const MarkSubmission& s) { return sameSheet(s, incoming); });
        if (it != st.submissions.end())
            *it = incoming;
        else
            st.submissions.append(incoming);
    }
}

} // namespace kitabora
