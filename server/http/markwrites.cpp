/*
 * Turns the requests to save, submit and unlock a mark sheet into changes to the in-memory stores,
 * rows in the database and records for the audit. Save and submit share writableSheet, which
 * settles permission and locks before anything changes; save then runs its list through
 * readEntries. When something is to change, a handler takes the state before it, changes the
 * stores, writes the affected rows and fills w.records, w.before and w.after. A refusal is
 * returned as a reply, while std::nullopt means success with the answer left in w.answer.
 */
#include "server/http/markendpoints.h"

#include "core/academics/markaccess.h"
#include "core/academics/marks.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "server/http/endpoints.h"
#include "server/http/payloadreader.h"
#include "server/storage/marktables.h"

#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

ApiReply refused(int status, const QString& code, const QString& message) {
    return ApiReply::error(status, code, message);
}

// Fifteen significant digits keep a decimal as it was typed: 72.5 prints as 72.5 and 100 as 100,
// without the trailing noise that 17 digits can show.
QString number(double value) {
    return QString::number(value, 'g', 15);
}

// The sheet a save or a submission names, once the user may write it.
struct Sheet {
    Assessment assessment;
    QString subjectId;
    Stream stream;
};

// Reads {assessmentId, subjectId, streamId} and decides: 400 for a bad body,
// 403 for a sheet that is not the user's, 404 for an assessment this school
// does not give the sheet, 409 "locked" for a sheet closed to entry.
std::variant<Sheet, ApiReply> writableSheet(WriteRequest& w, PayloadReader& body) {
    const QString assessmentId = body.text(u"assessmentId"_s);
    const QString subjectId = body.text(u"subjectId"_s);
    const QString streamId = body.text(u"streamId"_s);
    // The reader remembers a failure, so the three fields are read first and tested once. The
    // refusal is dereferenced only after ok() has said no.
    if (!body.ok())
        return *body.refusal();
    const QString& schoolId = w.user.schoolId;
    // Permission comes before the lookups, so a user without this allocation gets 403 whether or
    // not the assessment exists.
    if (!canEnterMarks(w.stores, &w.user, subjectId, streamId))
        return refused(403, u"forbidden"_s,
                       u"You can only enter marks for your own teaching allocations"_s);
    const std::optional<Stream> stream = streamById(w.stores, streamId);
    const QList<Assessment> offered = assessments(w.stores, schoolId);
    // An assessment without a subjectId or streamId fits any subject or stream; one that has them
    // must match the sheet. An assessment tied to one subject is therefore not found when asked
    // for with another, even though its id exists.
    const auto found = std::find_if(offered.cbegin(), offered.cend(), [&](const Assessment& a) {
        return a.id == assessmentId && (!a.subjectId || *a.subjectId == subjectId) &&
               (!a.streamId || *a.streamId == streamId);
    });
    // streamById is given no school, so the stream's own schoolId is compared here. The test on
    // found also has to come before the dereference below.
    if (!stream || stream->schoolId != schoolId || found == offered.cend())
        return refused(404, u"not_found"_s,
                       u"No such assessment for this subject and stream in this school"_s);
    // There are two locks. This one sits on the assessment itself; the next belongs to a single
    // sheet of assessment, subject and stream.
    if (found->isLocked)
        return refused(409, u"locked"_s,
                       u"This assessment is locked school-wide by the principal."_s);
    if (isMarkEntryLocked(w.stores, schoolId, assessmentId, subjectId, streamId))
        return refused(409, u"locked"_s,
                       u"This mark sheet is submitted and locked until a principal unlocks it."_s);
    // found points into the local list offered, so the assessment is copied into the Sheet before
    // that list goes away.
    return Sheet{*found, subjectId, *stream};
}

// Checks every entry before anything is written: one bad entry refuses the
// whole save, naming the entry.
std::variant<QList<MarkEntry>, ApiReply> readEntries(const WriteRequest& w, PayloadReader& body,
                                                     const Sheet& sheet) {
    const QJsonArray list = body.list(u"entries"_s);
    if (!body.ok())
        return *body.refusal();
    const QString& schoolId = w.user.schoolId;
    // The roster is fetched by the stream's name, not its id, and kept as a set because it is
    // asked again for the entries one by one.
    QSet<QString> roster;
    for (const Student& s : streamRoster(w.stores, schoolId, sheet.stream.name))
        roster.insert(s.id);
    const QList<SubjectPaper> papers =
        papersFor(w.stores, schoolId, sheet.subjectId, sheet.assessment);
    // codes runs parallel to papers: the index of a code is also the index of its paper, which the
    // maximum below relies on. Both are empty when papersFor gives no papers, and the assessment
    // then takes one mark per student.
    QStringList codes;
    for (const SubjectPaper& p : papers)
        codes.append(p.code);

    QList<MarkEntry> entries;
    entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString name = u"entries[%1]"_s.arg(i);
        if (!list.at(i).isObject()) {
            body.refuse(name, u"must be an object"_s);
            return *body.refusal();
        }
        const QJsonObject item = list.at(i).toObject();
        // The prefix makes a refusal point at its place in the list: a bad score in the fourth
        // entry is reported against entries[3].score.
        PayloadReader entry(item, name + u'.');
        const QString studentId = entry.text(u"studentId"_s);
        const std::optional<QString> paperCode = entry.optionalText(u"paperCode"_s, 20);
        if (!entry.ok())
            return *entry.refusal();
        const QJsonValue score = item.value(u"score"_s);
        // A missing score, null or text such as "72" is not a JSON number and yields NaN here, so
        // the test below refuses it instead of letting it count as 0.
        const double value = score.toDouble(std::nan(""));
        // The fallback of 100 covers an assessment whose maxScore is zero or negative.
        double maximum = sheet.assessment.maxScore > 0 ? sheet.assessment.maxScore : 100;
        // The tests stop at the first failure, so an entry gets one reason. The range comes last
        // because the maximum is settled only once the paper code is known to be valid.
        if (!score.isDouble() || !std::isfinite(value)) {
            entry.refuse(u"score"_s, u"must be a number (%1)"_s.arg(studentId));
        } else if (!roster.contains(studentId)) {
            entry.refuse(u"studentId"_s,
                         u"%1 is not a student of %2"_s.arg(studentId, sheet.stream.name));
        } else if (!papers.isEmpty() && !paperCode) {
            entry.refuse(u"paperCode"_s,
                         u"is required: this assessment is marked per paper (%1)"_s.arg(
                             codes.join(u", "_s)));
        } else if (paperCode && !codes.contains(*paperCode)) {
            entry.refuse(
                u"paperCode"_s,
                papers.isEmpty()
                    ? u"%1 is not a paper of this assessment, which has one mark"_s.arg(*paperCode)
                    : u"%1 is not a paper of this assessment (%2)"_s.arg(*paperCode,
                                                                         codes.join(u", "_s)));
        } else {
            // A paper's own maximum replaces the assessment's. For a paper out of 40 in an
            // assessment out of 100, scores of 0 and 40 pass and 40.5 is refused.
            if (paperCode)
                maximum = papers.at(codes.indexOf(*paperCode)).maxScore;
            if (value < 0 || value > maximum)
                entry.refuse(u"score"_s, u"%1 for %2 is outside 0–%3"_s.arg(
                                             number(value), studentId, number(maximum)));
        }
        if (!entry.ok())
            return *entry.refusal();
        entries.append({studentId, value, paperCode});
    }
    return entries;
}

QString markRecord(const Mark& m) {
    return u"marks:"_s + m.id;
}

QString submissionRecord(const MarkSubmission& s) {
    return u"mark_submissions:"_s + s.id;
}

// Names the row and gives its state on both sides of the change. Without an earlier submission the
// before side gets no entry at all, which tells a first submission from a change to an existing
// one.
void auditSubmission(WriteRequest& w, const std::optional<MarkSubmission>& before,
                     const MarkSubmission& after) {
    w.records.append(submissionRecord(after));
    if (before)
        w.before.insert(u"mark_submissions"_s, QJsonArray{toJson(*before)});
    w.after.insert(u"mark_submissions"_s, QJsonArray{toJson(after)});
}

ApiReply storageRefusal(const QString& error) {
    return storageFailure(u"Storing the marks"_s, error);
}

} // namespace

WriteKind markSaveWrite() {
    return {u"marks"_s, {}, [](WriteRequest& w) -> std::optional<ApiReply> {
                PayloadReader body(w.body);
                auto sheet = writableSheet(w, body);
                if (ApiReply* refusal = std::get_if<ApiReply>(&sheet))
                    return *refusal;
                const Sheet& target = std::get<Sheet>(sheet);
                // The whole list is read before saveMarks runs, so a refusal here leaves the
                // stores untouched.
                auto entries = readEntries(w, body, target);
                if (ApiReply* refusal = std::get_if<ApiReply>(&entries))
                    return *refusal;

                // The rows as they were, for the audit: shared until the save writes.
                const MarkStore before = markStore(w.stores);
                // Holds positions in MarkStore::rows, filled in by saveMarks. Storage and audit
                // below both work from them, so the rows must not be reordered in between.
                QList<qsizetype> written;
                const int count =
                    saveMarks(w.stores, w.user.schoolId, target.assessment.id, target.subjectId,
                              std::get<QList<MarkEntry>>(entries), *w.user.staffId, &written);
                // A reference is enough here, since nothing below changes the marks again.
                const MarkStore& after = markStore(w.stores);
                QString error;
                if (!storeMarkRows(w.database, w.user.schoolId, after, written, &error))
                    return storageRefusal(error);
                QJsonArray rowsBefore;
                QJsonArray rowsAfter;
                for (const qsizetype row : std::as_const(written)) {
                    const Mark now = markFromRow(after, after.rows.at(row));
                    w.records.append(markRecord(now));
                    // A position past the old end is a new row and has no earlier state. With 120
                    // rows before, row 45 is an update and goes into both lists, while row 120
                    // goes into rowsAfter alone. This relies on new rows being added at the end.
                    if (row < before.rows.size())
                        rowsBefore.append(toJson(markFromRow(before, before.rows.at(row))));
                    rowsAfter.append(toJson(now));
                }
                if (!rowsBefore.isEmpty())
                    w.before.insert(u"marks"_s, rowsBefore);
                if (!rowsAfter.isEmpty())
                    w.after.insert(u"marks"_s, rowsAfter);
                w.answer = {{u"written"_s, count}};
                return std::nullopt;
            }};
}

WriteKind markSubmitWrite() {
    return {u"marks-submit"_s, {}, [](WriteRequest& w) -> std::optional<ApiReply> {
                PayloadReader body(w.body);
                auto sheet = writableSheet(w, body);
                if (ApiReply* refusal = std::get_if<ApiReply>(&sheet))
                    return *refusal;
                const Sheet& target = std::get<Sheet>(sheet);
                // Read before submitMarks changes the stores; it is empty when the sheet has not
                // been submitted before.
                const std::optional<MarkSubmission> before =
                    submissionFor(w.stores, w.user.schoolId, target.assessment.id, target.subjectId,
                                  target.stream.id);
                const MarkSubmission after =
                    submitMarks(w.stores, w.user.schoolId, target.assessment.id, target.subjectId,
                                target.stream.id, *w.user.staffId);
                QString error;
                if (!storeSubmission(w.database, after, &error))
                    return storageRefusal(error);
                auditSubmission(w, before, after);
                w.answer = {{u"submission"_s, toJson(after)}};
                return std::nullopt;
            }};
}

// Does not go through writableSheet, because that refuses a locked sheet and a locked sheet is
// what this write is for. The right to unlock is tested instead, before the body is read.
WriteKind markUnlockWrite() {
    return {u"marks-unlock"_s, {}, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (!can(w.stores, &w.user, u"action:unlock-assessment"))
                    return refused(403, u"forbidden"_s,
                                   u"Only the principal can unlock a mark submission"_s);
                PayloadReader body(w.body);
                const QString id = body.text(u"submissionId"_s);
                if (!body.ok())
                    return body.refusal();
                // A copy of the submission, so it still holds the locked state for the audit after
                // unlockSubmission has run. The search covers the user's own school, so an id from
                // elsewhere ends in 404.
                std::optional<MarkSubmission> before;
                for (const MarkSubmission& s : submissions(w.stores, w.user.schoolId))
                    if (s.id == id) {
                        before = s;
                        break;
                    }
                if (!before)
                    return refused(404, u"not_found"_s,
                                   u"No such mark submission in this school"_s);
                // Unlocking an open sheet again changes nothing.
                if (before->status == u"locked") {
                    // A user without a staffId is recorded under the user id instead.
                    unlockSubmission(w.stores, id, w.user.staffId.value_or(w.user.id));
                    // The changed submission is fetched again by its sheet, because before still
                    // shows the old status.
                    const std::optional<MarkSubmission> after =
                        submissionFor(w.stores, w.user.schoolId, before->assessmentId,
                                      before->subjectId, before->streamId);
                    QString error;
                    if (!after || !storeSubmission(w.database, *after, &error))
                        return storageRefusal(error);
                    auditSubmission(w, before, *after);
                }
                // Read afresh so that one line serves both cases: a sheet just unlocked and one
                // that was already open.
                w.answer = {{u"submission"_s,
                             toJson(*submissionFor(w.stores, w.user.schoolId, before->assessmentId,
                                                   before->subjectId, before->streamId))}};
                return std::nullopt;
            }};
}

} // namespace kitabora
