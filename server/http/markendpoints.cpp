/*
 * Answers the requests about marks: reading them, asking whether a sheet is locked, and bringing a
 * client's copy up to date. Each reader takes the school from the signed-in user, never from the
 * request, and works on its own copy of the stored data. Refusals come back as replies, and a
 * reader returns at the first one. Sync compares a count and digest per sheet, so that only sheets
 * that differ are sent in full. addMarkRoutes ties the readers to their paths and passes saving,
 * submitting and unlocking to the write dispatcher.
 */
#include "server/http/markendpoints.h"

#include "core/academics/markaccess.h"
#include "core/academics/marks.h"
#include "core/academics/marksheets.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "server/http/endpoints.h"
#include "server/http/payloadreader.h"
#include "server/storage/marktables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The query of a request; a "+" stands for a space, as forms write it.
QUrlQuery queryOf(const ApiRequest& request) {
    QString text = QString::fromLatin1(request.query);
    // Done while the text is still encoded: a real plus arrives as %2B and is not touched, whereas
    // after decoding the two could not be told apart.
    text.replace(u'+', u"%20"_s);
    return QUrlQuery(text);
}

// A parameter that is absent or empty is not given.
std::optional<QString> parameter(const QUrlQuery& query, const QString& name) {
    // The first value counts if a name is repeated. Trimming makes a value of spaces alone count
    // as not given.
    const QString value = query.queryItemValue(name, QUrl::FullyDecoded).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

ApiReply forbidden(const QString& message) {
    return ApiReply::error(403, u"forbidden"_s, message);
}

ApiReply badRequest(const QString& message) {
    return ApiReply::error(400, u"bad_request"_s, message);
}

// The school as stored, copied: the engines below may fill caches.
std::optional<Stores> schoolStores(SchoolStates& states, const Database& database,
                                   const AppUser& user, ApiReply* failure) {
    // failure is written only when nothing is returned, so callers look at it only then.
    QString error;
    const std::optional<SchoolState> state = states.current(database, user.schoolId, &error);
    if (!state) {
        *failure = storageFailure(u"Reading the marks"_s, error);
        return std::nullopt;
    }
    return *state->stores;
}

QString digestText(const SheetDigest& d) {
    // Lower-case hex without prefix or padding: 255 becomes "ff". Sync compares this as text, so a
    // client that writes "00ff" would be sent the sheet again.
    return QString::number(d.hash, 16);
}

QJsonObject sheetJson(const MarkSheet& sheet) {
    QJsonArray marks;
    for (const Mark& m : sheet.marks)
        marks.append(toJson(m));
    // The submission key is present even when there is none, with null as its value.
    return {{u"assessmentId"_s, sheet.key.assessmentId},
            {u"subjectId"_s, sheet.key.subjectId},
            {u"streamId"_s, sheet.key.streamId},
            {u"marks"_s, marks},
            {u"submission"_s, sheet.submission ? QJsonValue(toJson(*sheet.submission))
                                               : QJsonValue(QJsonValue::Null)}};
}

} // namespace

ApiReply marksReply(SchoolStates& states, const Database& database, const ApiRequest& request,
                    const AppUser& user) {
    ApiReply failure;
    std::optional<Stores> stores = schoolStores(states, database, user, &failure);
    if (!stores)
        return failure;
    // Two ways in: readers of all sheets skip the narrowing below, and others with mark entry are
    // held to what they teach.
    const bool all = canReadAllMarkSheets(*stores, &user);
    if (!all && !can(*stores, &user, u"nav:mark-entry"))
        return forbidden(u"Marks are read by the principal, the deputy and the subject teachers"_s);

    const QUrlQuery query = queryOf(request);
    MarkFilter filter{parameter(query, u"assessmentId"_s), parameter(query, u"subjectId"_s),
                      parameter(query, u"studentId"_s), parameter(query, u"termId"_s)};
    // A teacher sees the sheets of their own teaching allocations only.
    QSet<std::pair<QString, QString>> own;
    // From student to stream. The filter has no stream, so a mark's stream is found through its
    // student.
    QHash<QString, QString> streamOf;
    if (!all) {
        // A user without a staff id matches no allocation, so own stays empty and no mark gets
        // through.
        for (const TeachingAllocation& a : teachingAllocations(*stores, user.schoolId))
            if (user.staffId && a.staffId == *user.staffId)
                own.insert({a.subjectId, a.streamId});
        // Asking for a subject one does not teach is refused outright instead of answered with an
        // empty list. With own empty, none_of is true, so any named subject is refused.
        if (filter.subjectId && std::none_of(own.cbegin(), own.cend(), [&](const auto& pair) {
                return pair.first == *filter.subjectId;
            }))
            return forbidden(u"You can only read the marks of subjects you teach"_s);
        streamOf = studentStreamIds(*stores, user.schoolId);
    }
    QJsonArray out;
    // Subject and stream must match as a pair: someone who teaches maths in stream A and physics
    // in stream B does not get the maths marks of B.
    for (const Mark& m : marks(*stores, user.schoolId, filter))
        if (all || own.contains({m.subjectId, streamOf.value(m.studentId)}))
            out.append(toJson(m));
    return ApiReply::text(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

ApiReply markLockStateReply(SchoolStates& states, const Database& database,
                            const ApiRequest& request, const AppUser& user) {
    const QUrlQuery query = queryOf(request);
    const std::optional<QString> assessmentId = parameter(query, u"assessmentId"_s);
    const std::optional<QString> subjectId = parameter(query, u"subjectId"_s);
    const std::optional<QString> streamId = parameter(query, u"streamId"_s);
    // Checked before the stores are loaded, so an incomplete request costs no storage read.
    if (!assessmentId || !subjectId || !streamId)
        return badRequest(u"The lock state needs assessmentId, subjectId and streamId"_s);
    ApiReply failure;
    std::optional<Stores> stores = schoolStores(states, database, user, &failure);
    if (!stores)
        return failure;
    // Needs the loaded stores, and must come before the submission and lock are looked up for the
    // reply.
    if (!canReadMarkSheet(*stores, &user, *subjectId, *streamId))
        return forbidden(u"You can only read the mark sheets of your own teaching allocations"_s);
    const std::optional<MarkSubmission> submission =
        submissionFor(*stores, user.schoolId, *assessmentId, *subjectId, *streamId);
    const std::optional<Assessment> assessment = assessmentById(*stores, *assessmentId);
    // Either lock is enough: the whole assessment's, or that of this one sheet. The assessment is
    // looked up by id alone, so its school is compared here; one from another school does not
    // count as a lock.
    const bool locked =
        (assessment && assessment->schoolId == user.schoolId && assessment->isLocked) ||
        (submission && submission->status == u"locked");
    return ApiReply::json({{u"locked"_s, locked},
                           {u"submission"_s, submission ? QJsonValue(toJson(*submission))
                                                        : QJsonValue(QJsonValue::Null)}});
}

ApiReply markSyncReply(SchoolStates& states, const Database& database, const ApiRequest& request,
                       const AppUser& user) {
    if (user.role == u"parent")
        return forbidden(u"Parents see their children's results through the parent portal"_s);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return badRequest(u"The body must be a JSON object"_s);
    PayloadReader body(doc.object());
    const QJsonArray listed = body.list(u"sheets"_s, 100000);
    const bool complete = body.flag(u"complete"_s);
    // What the client holds, as "count:digest" for each sheet: 30 marks with digest ff become
    // "30:ff". If a sheet is listed twice, the later entry replaces the earlier.
    QHash<SheetKey, QString> theirs;
    for (qsizetype i = 0; body.ok() && i < listed.size(); ++i) {
        // An entry that is not an array becomes an empty one, so the size check refuses it too.
        // The first refusal ends the loop through body.ok().
        const QJsonArray entry = listed.at(i).toArray();
        if (entry.size() != 5 || !entry.at(0).isString() || !entry.at(1).isString() ||
            !entry.at(2).isString() || !entry.at(4).isString())
            body.refuse(u"sheets[%1]"_s.arg(i),
                        u"must be [assessmentId, subjectId, streamId, marks, digest]"_s);
        else
            theirs.insert({entry.at(0).toString(), entry.at(1).toString(), entry.at(2).toString()},
                          QString::number(entry.at(3).toInteger()) + u':' + entry.at(4).toString());
    }
    // Covers both the fields read above and the entries, since refusals from either are held by
    // the reader.
    if (!body.ok())
        return *body.refusal();

    ApiReply failure;
    std::optional<Stores> stores = schoolStores(states, database, user, &failure);
    if (!stores)
        return failure;
    const QHash<SheetKey, SheetDigest> ours = markSheetDigests(*stores, user.schoolId);
    QList<SheetKey> differing;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        const auto found = ours.constFind(it.key());
        // A sheet unknown here gives an empty text. The client's text has at least its colon, so
        // the two differ and the key is listed.
        const QString mine = found == ours.cend()
                                 ? QString()
                                 : QString::number(found->marks) + u':' + digestText(*found);
        if (mine != it.value())
            differing.append(it.key());
    }
    // Only a client that says its list is complete can be taken to lack the sheets it left out;
    // for a partial list they are simply not in question. This pass adds keys absent from theirs
    // and the one above only keys in it, so no key is listed twice.
    if (complete)
        for (auto it = ours.cbegin(); it != ours.cend(); ++it)
            if (!theirs.contains(it.key()))
                differing.append(it.key());

    QJsonArray sheets;
    // A differing sheet goes out whole, with its submission, as the digest shows that something
    // changed but not which mark.
    for (const MarkSheet& sheet : markSheets(*stores, user.schoolId, differing))
        sheets.append(sheetJson(sheet));
    return ApiReply::json({{u"sheets"_s, sheets}});
}

// The handlers hold writes and states by reference, so both must outlive the router's use of them.
// Database and user come with each call instead.
void addMarkRoutes(ServiceRouter& router, WriteDispatcher& writes, SchoolStates& states) {
    states.addLoader(loadStoredMarks);
    writes.add(markSaveWrite());
    writes.add(markSubmitWrite());
    writes.add(markUnlockWrite());
    router.add(u"GET"_s, u"/api/marks"_s,
               [&states](const ApiRequest& request, const AppUser& user, Database& database) {
                   return marksReply(states, database, request, user);
               });
    router.add(u"GET"_s, u"/api/marks/lock-state"_s,
               [&states](const ApiRequest& request, const AppUser& user, Database& database) {
                   return markLockStateReply(states, database, request, user);
               });
    router.add(u"POST"_s, u"/api/marks/sync"_s,
               [&states](const ApiRequest& request, const AppUser& user, Database& database) {
                   return markSyncReply(states, database, request, user);
               });
    // The marks calls are writes like any other, under their own paths.
    for (const auto& [path, kind] : {std::pair{u"/api/marks"_s, u"marks"_s},
                                     std::pair{u"/api/marks/submit"_s, u"marks-submit"_s},
                                     std::pair{u"/api/marks/unlock"_s, u"marks-unlock"_s}})
        router.add(
            u"POST"_s, path,
            [&writes, kind](const ApiRequest& request, const AppUser& user, Database& database) {
                // kind is captured by value because the loop's pair is gone by the time a request
                // arrives. The same path under GET is answered by marksReply, so the method
                // decides between reading and saving.
                return writes.dispatch(database, request, user, kind);
            });
}

} // namespace kitabora
