/*
 * Answers the GET calls under /api/results for a term, a stream, a class, a subject within a
 * class, and teacher performance. A route takes its ids from the request and passes
 * ResultsCall::run a function that shapes the answer. run() loads the school's state, works out
 * which streams the user may read, checks the term, and then either returns a kept answer or gets
 * the term's results and calls that function. Two caches are shared by the routes: TermResults per
 * term, and finished reply bodies for users who may read the whole school.
 */
#include "server/http/resultsendpoints.h"

#include "core/academics/resultsbyclass.h"
#include "core/academics/resultsjson.h"
#include "core/academics/subjects.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "server/http/endpoints.h"
#include "server/http/resultscache.h"

#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Which streams of the school a user may read results of.
struct ResultsScope {
    // When set, the two sets below stay empty, so code that filters by them has to test this
    // first.
    bool everything = false;
    QSet<QString> streamIds;
    // The names of the streams in streamIds. Student results are matched by stream name, while
    // streams and allocations are matched by id.
    QSet<QString> streamNames;

    bool covers(const Stream& stream) const { return everything || streamIds.contains(stream.id); }
};

// Nothing means the user may read no results at all, which run() answers with 403. Holders of
// "nav:results" get the whole school; others get the streams they teach joined with the one they
// are class teacher of.
std::optional<ResultsScope> scopeOf(const Stores& stores, const AppUser& user) {
    if (user.role == u"parent")
        return std::nullopt;
    ResultsScope scope;
    if (can(stores, &user, u"nav:results")) {
        scope.everything = true;
        return scope;
    }
    if (user.staffId)
        for (const TeachingAllocation& a : teachingAllocations(stores, user.schoolId))
            if (a.staffId == *user.staffId)
                scope.streamIds.insert(a.streamId);
    if (const std::optional<QString> own = classTeacherStreamId(user))
        scope.streamIds.insert(*own);
    // Tested before the names are looked up, so a returned scope covers the whole school or at
    // least one stream id.
    if (scope.streamIds.isEmpty())
        return std::nullopt;
    for (const Stream& s : streamsOf(stores, user.schoolId))
        if (scope.streamIds.contains(s.id))
            scope.streamNames.insert(s.name);
    return scope;
}

ApiReply notFound(const QString& message) {
    return ApiReply::error(404, u"not_found"_s, message);
}

ApiReply forbidden(const QString& message) {
    return ApiReply::error(403, u"forbidden"_s, message);
}

// QJsonDocument takes an array or an object through different constructors, hence the choice. A
// value that is neither is written as "{}".
ApiReply jsonText(const QJsonValue& value) {
    return ApiReply::text(value.isArray()
                              ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                              : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString termIdOf(const ApiRequest& request) {
    QString text = QString::fromLatin1(request.query);
    // QUrlQuery leaves a plus sign as it is, though forms send a space that way. Replacing it
    // before parsing turns "termId=T1+2025" into "T1 2025", while a real plus sent as "%2B" is
    // decoded later and survives.
    text.replace(u'+', u"%20"_s);
    return QUrlQuery(text).queryItemValue(u"termId"_s, QUrl::FullyDecoded).trimmed();
}

// Keeps the order of results.students and builds full records only for the students whose stream
// is wanted.
QList<StudentTermResult> ofStreams(const TermResults& results, const QSet<QString>& streamNames) {
    QList<StudentTermResult> out;
    for (const TermStudentResult& r : results.students)
        if (streamNames.contains(results.streamName(r)))
            out.append(results.record(r));
    return out;
}

// What every results call shares: the school as stored, the user's scope,
// the term, and its results.
class ResultsCall {
public:
    // Holds references only, so the states and both caches have to outlive this object.
    ResultsCall(SchoolStates& states, ResultsCache& cache, AnswerCache& answers)
        : m_states(states)
        , m_cache(cache)
        , m_answers(answers) {}

    using Answer =
        std::function<ApiReply(const SchoolState&, const ResultsScope&, const TermResults&)>;

    // Checks the user and the term, then answers; the whole-school answers
    // are kept under `view` until the school's version moves.
    ApiReply run(const Database& database, const AppUser& user, const QString& termId,
                 const QString& view, const Answer& answer) {
        QString error;
        const std::optional<SchoolState> state = m_states.current(database, user.schoolId, &error);
        if (!state)
            return storageFailure(u"Reading the results"_s, error);
        const Stores& stores = *state->stores;
        // Worked out anew for each request, ahead of the term checks and the kept answers, so a
        // user without access gets 403 whatever term they name, and a kept answer can't reach
        // them.
        const std::optional<ResultsScope> scope = scopeOf(stores, user);
        if (!scope)
            return forbidden(u"Results are read by the principal, the deputy and the teachers "
                             u"of the stream"_s);
        if (termId.isEmpty())
            return ApiReply::error(400, u"bad_request"_s, u"termId is required"_s);
        const QList<Term> terms = termsOf(stores, user.schoolId);
        if (std::none_of(terms.cbegin(), terms.cend(),
                         [&](const Term& t) { return t.id == termId; }))
            return notFound(u"No term %1 in this school"_s.arg(termId));
        // The view has to carry whatever else the answer depends on, such as the stream's id:
        // stream s1 in term t1 is kept under "results stream s1 t1".
        const QString key = u"results "_s + view + u' ' + termId;
        // Only whole-school readers share kept answers. A teacher's answer depends on their own
        // streams, so under the same key it could be given to someone with a different scope.
        if (scope->everything)
            if (std::optional<QByteArray> kept = m_answers.find(user.schoolId, key, state->version))
                return ApiReply::text(*std::move(kept));
        // Readers with a narrower scope still gain from this cache, since it holds the unfiltered
        // results of the term; the filtering happens in the answer function.
        const ResultsCache::Results results = m_cache.termResults(user.schoolId, *state, termId);
        ApiReply reply = answer(*state, *scope, *results);
        // Refusals and "not found" replies are left out, as find() hands back a body without a
        // status and the reply above would send it as a success.
        if (scope->everything && reply.status == 200)
            m_answers.store(user.schoolId, key, state->version, reply.body);
        return reply;
    }

    // Each term's results through the cache, for teacher performance.
    ResultsCache& cache() { return m_cache; }

private:
    SchoolStates& m_states;
    ResultsCache& m_cache;
    AnswerCache& m_answers;
};

ApiReply termAnswer(const ResultsScope& scope, const TermResults& results) {
    // The one view that narrows itself to the user's streams without refusing: a teacher of two
    // streams gets the students of those two.
    return jsonText(
        toJsonArray(scope.everything ? results.records() : ofStreams(results, scope.streamNames)));
}

ApiReply streamAnswer(const Stores& stores, const AppUser& user, const ResultsScope& scope,
                      const QString& streamId, const TermResults& results) {
    const std::optional<Stream> stream = streamById(stores, streamId);
    // The lookup by id isn't limited to a school, so a stream of another school is answered
    // exactly like one that doesn't exist.
    if (!stream || stream->schoolId != user.schoolId)
        return notFound(u"No stream %1 in this school"_s.arg(streamId));
    if (!scope.covers(*stream))
        return forbidden(u"You can only read the results of streams you teach"_s);
    QList<StudentTermResult> students = ofStreams(results, {stream->name});
    // Students who share a position keep the order they had in the term's results: positions 2, 1,
    // 2 become 1, 2, 2 with the two seconds in their earlier order.
    std::stable_sort(students.begin(), students.end(),
                     [](const StudentTermResult& a, const StudentTermResult& b) {
                         return a.positionInStream < b.positionInStream;
                     });
    return jsonText(toJsonArray(students));
}

// A class's results hold every stream of it: all must be the user's.
std::optional<ApiReply> refuseClass(const Stores& stores, const AppUser& user,
                                    const ResultsScope& scope, const QString& classId) {
    const std::optional<SchoolClass> schoolClass = classById(stores, classId);
    if (!schoolClass || schoolClass->schoolId != user.schoolId)
        return notFound(u"No class %1 in this school"_s.arg(classId));
    // One stream outside the scope is enough to refuse: a teacher of one stream in a class of two
    // can't read the class, but can still read that stream by itself.
    for (const Stream& s : streamsOf(stores, user.schoolId))
        if (s.classId == classId && !scope.covers(s))
            return forbidden(u"You can only read the results of classes whose streams you "
                             u"all teach"_s);
    return std::nullopt;
}

// Gives the performance of each teacher with an allocation, or of the user alone when their scope
// is narrower. A class teacher who has no allocation gets an empty list, not a refusal.
ApiReply teachersAnswer(const SchoolState& state, const AppUser& user, const ResultsScope& scope,
                        const QString& termId, ResultsCall& call) {
    const Stores& stores = *state.stores;
    const QList<TermOption> options = termOptions(stores, user.schoolId);
    // Holds a share of each term's results until the answer is built. resultsOf hands out plain
    // references, which would dangle if the cache dropped a term in the meantime; growth of this
    // table moves the pointers but not the results they point to.
    QHash<QString, ResultsCache::Results> held;
    const TermResultsOf resultsOf = [&](const QString& term) -> const TermResults& {
        auto it = held.find(term);
        // Each term is fetched from the shared cache once per request: three teachers compared
        // over the same four terms cost four fetches, not twelve. All use the same state, so the
        // terms compared come from one version of the school.
        if (it == held.end())
            it = held.insert(term, call.cache().termResults(user.schoolId, state, term));
        return **it;
    };
    QStringList teachers;
    // A teacher has an allocation for each thing they teach, so repeats are skipped; teachers come
    // out in the order of their first allocation.
    for (const TeachingAllocation& a : teachingAllocations(stores, user.schoolId))
        if (!teachers.contains(a.staffId) &&
            (scope.everything || (user.staffId && a.staffId == *user.staffId)))
            teachers.append(a.staffId);
    QJsonArray out;
    for (const QString& staffId : std::as_const(teachers))
        out.append(
            toJson(teacherPerformance(stores, user.schoolId, staffId, termId, options, resultsOf)));
    return jsonText(out);
}

} // namespace

// Called when the routes are set up. The states and answers are kept by reference inside the
// handlers, so they have to live as long as the router can call them.
void addResultsRoutes(ServiceRouter& router, SchoolStates& states, AnswerCache& answers) {
    // ResultsCall refers to this cache without owning it. The handlers capture the pointer, though
    // their bodies don't use it, to keep the cache alive as long as they are.
    auto cache = std::make_shared<ResultsCache>();
    auto call = std::make_shared<ResultsCall>(states, *cache, answers);
    router.add(u"GET"_s, u"/api/results/term/{termId}"_s,
               [cache, call](const ApiRequest& request, const AppUser& user, Database& database) {
                   const QString termId = pathSegment(request.path, -1);
                   return call->run(
                       database, user, termId, u"term"_s,
                       [](const SchoolState&, const ResultsScope& scope,
                          const TermResults& results) { return termAnswer(scope, results); });
               });
    router.add(u"GET"_s, u"/api/results/stream/{streamId}"_s,
               [cache, call](const ApiRequest& request, const AppUser& user, Database& database) {
                   const QString streamId = pathSegment(request.path, -1);
                   // The function passed here captures by reference, which holds because run()
                   // calls it before returning and doesn't store it.
                   return call->run(database, user, termIdOf(request), u"stream "_s + streamId,
                                    [&](const SchoolState& state, const ResultsScope& scope,
                                        const TermResults& results) {
                                        return streamAnswer(*state.stores, user, scope, streamId,
                                                            results);
                                    });
               });
    router.add(
        u"GET"_s, u"/api/results/class/{classId}"_s,
        [cache, call](const ApiRequest& request, const AppUser& user, Database& database) {
            const QString classId = pathSegment(request.path, -1);
            return call->run(
                database, user, termIdOf(request), u"class "_s + classId,
                [&](const SchoolState& state, const ResultsScope& scope,
                    const TermResults& results) {
                    const Stores& stores = *state.stores;
                    // Runs before the results are shaped, so classId is known to be a class of
                    // this school when classResults() is asked and its answer dereferenced.
                    if (std::optional<ApiReply> refusal = refuseClass(stores, user, scope, classId))
                        return *std::move(refusal);
                    return jsonText(toJson(*classResults(stores, user.schoolId, classId, results)));
                });
        });
    router.add(
        u"GET"_s, u"/api/results/subject/{subjectId}/class/{classId}"_s,
        [cache, call](const ApiRequest& request, const AppUser& user, Database& database) {
            // Segments are counted from the end of the path: -1 is the class id, -2 the word
            // "class" and -3 the subject id.
            const QString subjectId = pathSegment(request.path, -3);
            const QString classId = pathSegment(request.path, -1);
            return call->run(
                database, user, termIdOf(request), u"subject "_s + subjectId + u' ' + classId,
                [&](const SchoolState& state, const ResultsScope& scope,
                    const TermResults& results) {
                    const Stores& stores = *state.stores;
                    if (std::optional<ApiReply> refusal = refuseClass(stores, user, scope, classId))
                        return *std::move(refusal);
                    // The class has been checked by now, so an empty answer is reported as an
                    // unknown subject.
                    const std::optional<SubjectClassResults> answer =
                        subjectClassResults(stores, user.schoolId, subjectId, classId, results);
                    if (!answer)
                        return notFound(u"No subject %1 in this school"_s.arg(subjectId));
                    return jsonText(toJson(*answer));
                });
        });
    router.add(u"GET"_s, u"/api/results/teachers"_s,
               [cache, call](const ApiRequest& request, const AppUser& user, Database& database) {
                   const QString termId = termIdOf(request);
                   // The view needs no teacher id: answers are kept only for whole-school readers,
                   // and theirs lists all the teachers whoever asks. The term's results handed
                   // over go unused, as teachersAnswer fetches the terms it needs through the same
                   // cache.
                   return call->run(database, user, termId, u"teachers"_s,
                                    [&](const SchoolState& state, const ResultsScope& scope,
                                        const TermResults&) {
                                        return teachersAnswer(state, user, scope, termId, *call);
                                    });
               });
}

} // namespace kitabora
