/*
 * Checks the results and report comment calls of the service against the same engine run locally
 * on the demonstration school. One service is started for the whole program, and answers are
 * parsed back into the engine's records and compared with what the engine computes. Access is
 * tried role by role, with ids from other schools among the cases. Because the service is shared,
 * writes pile up from test to test: rows of the comment test depend on their order, and the test
 * that changes the grading has to stay last.
 */
#include "core/academics/grading.h"
#include "core/academics/results.h"
#include "core/academics/resultsbyclass.h"
#include "core/academics/resultsjson.h"
#include "core/academics/subjects.h"
#include "core/access/access.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "server/http/schoolservice.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

// Fixed ids from the demonstration data. The local engine and the requests both use them, so one
// that no longer exists fails on both sides.
const QString kNhh = u"sch-nhh"_s;
const QString kTerm = u"term-nhh-26-2"_s;
const QString kForm4 = u"cls-nhh-f4"_s;
const QString kNorth = u"str-nhh-f4n"_s;
const QString kSouth = u"str-nhh-f4s"_s;
const QString kHistory = u"sub-007"_s;
const QString kPrincipal = u"usr-001"_s;
const QString kDeputy = u"usr-002"_s;
const QString kNorthClassTeacher = u"usr-004"_s; // stf-004, class teacher of 4 North
const QString kPlainTeacher = u"usr-011"_s;      // no class of their own
const QString kBursar = u"usr-012"_s;
const QString kParent = u"usr-021"_s;
const QString kOtherPrincipal = u"usr-014"_s;

// Appends the term as the first query item, so the path must not have a query already.
QString termQuery(const QString& path, const QString& term = kTerm) {
    return path + u"?termId="_s + term;
}

// A body that is not JSON gives a null document, whose array and object are empty. The callers
// therefore check the status or that something came back before they trust a comparison.
QJsonDocument parsed(const HttpAnswer& answer) {
    return QJsonDocument::fromJson(answer.body);
}

// A stream of the school that the teacher neither teaches nor class teaches.
QString streamOutside(const Stores& stores, const QString& staffId, const QString& own) {
    // The own stream goes in first because a class teacher need not have a teaching allocation in
    // it. The first stream outside the set is returned, or an empty id if the teacher reaches
    // every stream.
    QSet<QString> taught{own};
    for (const TeachingAllocation& a : teachingAllocations(stores, kNhh))
        if (a.staffId == staffId)
            taught.insert(a.streamId);
    for (const Stream& s : streamsOf(stores, kNhh))
        if (!taught.contains(s.id))
            return s.id;
    return {};
}

} // namespace

class TestResultsService : public QObject {
    Q_OBJECT

    std::unique_ptr<SchoolService> m_service;
    // Declared after the service, so it is also destroyed before it.
    std::unique_ptr<ServiceClient> m_client;
    // The client's own stores before anything is loaded: the demonstration
    // school the service is seeded with.
    Stores m_clientStores = Stores::demonstration();

    HttpAnswer get(const QString& path, const QString& user) { return m_client->get(path, user); }

private Q_SLOTS:
    // One service for every test: the reads change nothing, and the test
    // that changes the grading runs last.
    void initTestCase() {
        // No paybill or access key is set: the results calls need only a user. Port 0 takes a free
        // port and the database lives in memory.
        ServiceOptions options;
        options.port = 0;
        options.database = u":memory:"_s;
        m_service = std::make_unique<SchoolService>(options);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    void cleanupTestCase() {
        m_client.reset();
        m_service.reset();
    }

    // Every call against every role, and the ids that are not the school's.
    void callsByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // Picked from the data rather than written out, so the case stays right when teaching
        // allocations change.
        const QString outside = streamOutside(m_clientStores, u"stf-004"_s, kNorth);
        // first() needs the other school to have at least one class.
        const QString otherClass = classesOf(m_clientStores, u"sch-mpa"_s).first().id;
        // One path for each kind of results call. The term call has its term in the path, the
        // other four take it from the query.
        const QString calls[] = {
            u"/api/results/term/"_s + kTerm, termQuery(u"/api/results/stream/"_s + kNorth),
            termQuery(u"/api/results/class/"_s + kForm4),
            termQuery(u"/api/results/subject/"_s + kHistory + u"/class/"_s + kForm4),
            termQuery(u"/api/results/teachers"_s)};
        // Five calls by four users make twenty rows: the principal and the deputy may read
        // everything, while a parent and the bursar may read none of it.
        for (const QString& path : calls) {
            // Splitting /api/results/term/x at the slashes gives an empty part 0, then "api",
            // "results" and "term", so part 3 names the call. For the teachers call that part
            // still has the query on it, which only lengthens the row's name.
            const QString name = path.section(u'/', 3, 3);
            for (const QString& user : {kPrincipal, kDeputy})
                QTest::addRow("%s by %s", qPrintable(name), qPrintable(user))
                    << user << path << 200;
            QTest::addRow("%s by a parent", qPrintable(name)) << kParent << path << 403;
            QTest::addRow("%s by the bursar", qPrintable(name)) << kBursar << path << 403;
        }
        // A teacher: their own stream and their own share of the school.
        QTest::newRow("class teacher, own stream")
            << kNorthClassTeacher << termQuery(u"/api/results/stream/"_s + kNorth) << 200;
        // The stream exists in the teacher's own school, so the answer is 403 and not the 404
        // given for ids the school does not have.
        QTest::newRow("class teacher, a stream not theirs")
            << kNorthClassTeacher << termQuery(u"/api/results/stream/"_s + outside) << 403;
        QTest::newRow("class teacher, term")
            << kNorthClassTeacher << u"/api/results/term/"_s + kTerm << 200;
        QTest::newRow("class teacher, teachers")
            << kNorthClassTeacher << termQuery(u"/api/results/teachers"_s) << 200;
        // Unknown or another school's ids are not found; a call needs its term.
        QTest::newRow("unknown term") << kPrincipal << u"/api/results/term/term-none"_s << 404;
        QTest::newRow("another school's term")
            << kPrincipal << u"/api/results/term/term-mpa-26-2"_s << 404;
        QTest::newRow("unknown stream")
            << kPrincipal << termQuery(u"/api/results/stream/str-none"_s) << 404;
        QTest::newRow("another school's class")
            << kPrincipal << termQuery(u"/api/results/class/"_s + otherClass) << 404;
        // The same 404 seen from the other side: this principal may read every class of their own
        // school, but Form 4 is not in it.
        QTest::newRow("another school's principal")
            << kOtherPrincipal << termQuery(u"/api/results/class/"_s + kForm4) << 404;
        QTest::newRow("unknown subject")
            << kPrincipal << termQuery(u"/api/results/subject/sub-none/class/"_s + kForm4) << 404;
        // The class is valid and the user may read it, so 400 can only be about the missing term.
        QTest::newRow("class without a term")
            << kPrincipal << u"/api/results/class/"_s + kForm4 << 400;
    }
    void callsByRole() {
        QFETCH(QString, user);
        QFETCH(QString, path);
        QFETCH(int, status);
        const HttpAnswer answer = get(path, user);
        QCOMPARE(answer.status, status);
        // A refusal must say something, whatever its status.
        if (status != 200)
            QVERIFY(!answer.errorMessage().isEmpty());
    }

    // A teacher's term call carries only the streams they teach or class teach.
    void teachersSeeTheirOwnStreams() {
        // The class teacher's stream is put in by hand and the taught ones are added from the
        // allocations. Names are collected instead of ids because a result record is checked by
        // its stream name.
        QSet<QString> own{u"4 North"_s};
        for (const TeachingAllocation& a : teachingAllocations(m_clientStores, kNhh))
            if (a.staffId == u"stf-004")
                own.insert(streamById(m_clientStores, a.streamId)->name);
        const HttpAnswer answer = get(u"/api/results/term/"_s + kTerm, kNorthClassTeacher);
        QCOMPARE(answer.status, 200);
        const QList<StudentTermResult> results = studentTermResultsFromJson(parsed(answer).array());
        // Without this the loop below would pass on an empty list.
        QVERIFY(!results.isEmpty());
        for (const StudentTermResult& r : results)
            QVERIFY2(own.contains(r.streamName), qPrintable(r.streamName));
        const QJsonArray teachers =
            parsed(get(termQuery(u"/api/results/teachers"_s), kNorthClassTeacher)).array();
        // Of all the teachers' figures, this teacher gets one entry, their own.
        QCOMPARE(teachers.size(), 1);
        QCOMPARE(teachers.first()[u"staffId"_s].toString(), u"stf-004"_s);
        // Whether a teacher without a class may read the term hangs on having any teaching
        // allocation, so the expected status is worked out from the data with the same rule.
        QCOMPARE(get(u"/api/results/term/"_s + kTerm, kPlainTeacher).status,
                 hasTeachingAllocations(m_clientStores, *userById(m_clientStores, kPlainTeacher))
                     ? 200
                     : 403);
    }

    // The service's answers are the client engine's records on the same
    // school, field for field.
    void answersEqualTheClientEngine() {
        // Computed once and handed to the class and subject figures below, so all of them rest on
        // the same term results.
        const TermResults computed = termResults(m_clientStores, kNhh, kTerm);
        const QList<StudentTermResult> engine = computed.records();
        // Guards against an empty agreement: at least one student must have a mean above 0, or
        // both sides could match on blank records.
        QVERIFY(std::any_of(engine.cbegin(), engine.cend(),
                            [](const StudentTermResult& r) { return r.mean > 0; }));
        const HttpAnswer term = get(u"/api/results/term/"_s + kTerm, kPrincipal);
        QCOMPARE(term.status, 200);
        // The answer is turned back into records before it is compared, so this also fails if a
        // field is lost on the way to JSON or back.
        QCOMPARE(studentTermResultsFromJson(parsed(term).array()), engine);

        // Asked as the deputy here, who must get the same figures as the principal would.
        const HttpAnswer stream = get(termQuery(u"/api/results/stream/"_s + kSouth), kDeputy);
        QCOMPARE(studentTermResultsFromJson(parsed(stream).array()),
                 streamResults(m_clientStores, kNhh, u"4 South"_s, kTerm).students);

        const HttpAnswer byClass = get(termQuery(u"/api/results/class/"_s + kForm4), kPrincipal);
        // The engine may have no result for a class, so the star relies on Form 4 being known to
        // it.
        QCOMPARE(classResultsFromJson(parsed(byClass).object()),
                 *classResults(m_clientStores, kNhh, kForm4, computed));

        const HttpAnswer subject = get(
            termQuery(u"/api/results/subject/"_s + kHistory + u"/class/"_s + kForm4), kPrincipal);
        QCOMPARE(subjectClassResultsFromJson(parsed(subject).object()),
                 *subjectClassResults(m_clientStores, kNhh, kHistory, kForm4, computed));

        const QJsonArray teachers =
            parsed(get(termQuery(u"/api/results/teachers"_s), kPrincipal)).array();
        QVERIFY(!teachers.isEmpty());
        // The same for every teacher, so it is read once outside the loop.
        const QList<TermOption> options = termOptions(m_clientStores, kNhh);
        for (const QJsonValue& t : teachers) {
            const TeacherPerformance sent = teacherPerformanceFromJson(t.toObject());
            // The staff id comes from the answer itself, and the engine then recomputes that
            // teacher's figures from the local copy.
            QCOMPARE(sent, teacherPerformance(m_clientStores, kNhh, sent.staffId, kTerm, options));
        }
    }

    void reportComments_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // The first student on each roster, so both streams need at least one.
        const QString north = streamRoster(m_clientStores, kNhh, u"4 North"_s).first().id;
        const QString south = streamRoster(m_clientStores, kNhh, u"4 South"_s).first().id;
        // The text is a JSON value and not a string, which lets a row send a number in its place.
        const auto body = [](const QString& student, const QString& scope, const QJsonValue& text) {
            return QJsonObject{{u"studentId"_s, student},
                               {u"termId"_s, kTerm},
                               {u"scope"_s, scope},
                               {u"text"_s, text}};
        };
        // This comment stays stored for the rest of the run, so no refused row may use the same
        // text.
        QTest::newRow("principal, any student")
            << kPrincipal << body(south, u"principal"_s, u"Well done (5d0e)."_s) << 200;
        QTest::newRow("class teacher, own stream")
            << kNorthClassTeacher << body(north, u"classTeacher"_s, u"Steady progress (91c2)."_s)
            << 200;
        // Has to come straight after the row that stores a comment for this student. It removes
        // that text, and the refused rows further down send the same text and expect it to be
        // absent from the school.
        QTest::newRow("blank text brings the default back")
            << kNorthClassTeacher << body(north, u"classTeacher"_s, u"   "_s) << 200;
        QTest::newRow("class teacher, another stream")
            << kNorthClassTeacher << body(south, u"classTeacher"_s, u"Steady progress (91c2)."_s)
            << 403;
        QTest::newRow("teacher without a class")
            << kPlainTeacher << body(north, u"classTeacher"_s, u"Steady progress (91c2)."_s) << 403;
        // The text used by the refused principal rows is never stored by a successful one, so
        // finding it would mean that a refusal had written it.
        QTest::newRow("deputy") << kDeputy
                                << body(north, u"principal"_s, u"Fine work, keep going (7f3a)."_s)
                                << 403;
        QTest::newRow("parent") << kParent
                                << body(north, u"principal"_s, u"Fine work, keep going (7f3a)."_s)
                                << 403;
        QTest::newRow("unknown student")
            << kPrincipal << body(u"stu-none"_s, u"principal"_s, u"Fine work, keep going (7f3a)."_s)
            << 404;
        QTest::newRow("another school's principal")
            << kOtherPrincipal << body(north, u"principal"_s, u"Fine work, keep going (7f3a)."_s)
            << 404;
        QTest::newRow("unknown scope")
            << kPrincipal << body(north, u"parent"_s, u"Fine work, keep going (7f3a)."_s) << 400;
        QTest::newRow("text not a text") << kPrincipal << body(north, u"principal"_s, 5) << 400;
        // At 2001 characters the text is refused as too long.
        QTest::newRow("text too long")
            << kPrincipal << body(north, u"principal"_s, QString(2001, u'x')) << 400;
    }
    void reportComments() {
        QFETCH(QString, user);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const HttpAnswer answer = m_client->post(u"/api/writes/report-comment"_s, user, body);
        QCOMPARE(answer.status, status);
        // Read as the principal, who sees the whole school, so a comment is found whichever stream
        // its student is in.
        const QByteArray bootstrap = get(u"/api/bootstrap"_s, kPrincipal).body;
        // A number in place of the text reads as empty here. Blank texts skip the search below,
        // since an empty text is found in any body.
        const QByteArray text = body.value(u"text"_s).toString().toUtf8();
        // A stored comment comes back with the school; a refused one does not.
        if (!text.trimmed().isEmpty())
            QCOMPARE(bootstrap.contains(text), status == 200);
    }
    // Kept answers are given again until a write changes the school; then
    // the results are those of the changed school.
    void answersFollowTheSchoolsChanges() {
        const QString path = termQuery(u"/api/results/class/"_s + kForm4);
        const HttpAnswer first = get(path, kPrincipal);
        // The second answer must be the same byte for byte.
        QCOMPARE(get(path, kPrincipal).body, first.body);

        // Sends the ready-made CBC scale as a user would, band by band.
        QJsonArray bands;
        for (const GradeBand& b : gradingScaleCbc().bands) {
            QJsonObject band{
                {u"grade"_s, b.grade}, {u"minScore"_s, b.minScore}, {u"remark"_s, b.remark}};
            // Points are optional on a band. The key is left out when there are none, so the
            // service is not told of a 0 that was never set.
            if (b.points)
                band.insert(u"points"_s, *b.points);
            bands.append(band);
        }
        const HttpAnswer written = m_client->post(u"/api/writes/grading"_s, kPrincipal,
                                                  {{u"system"_s, u"CBC"_s}, {u"bands"_s, bands}});
        QCOMPARE(written.status, 200);

        // A second local school gets the same change, so the engine can say what the results
        // should now be. The members' copy is left alone.
        Stores changed = Stores::demonstration();
        setGradingScale(changed, kNhh, gradingScaleCbc());
        const TermResults engine = termResults(changed, kNhh, kTerm);
        const HttpAnswer after = get(path, kPrincipal);
        // Rules out a stale answer: had the kept body been given again, it would equal the first
        // one. The next check then proves that the new figures are right and not merely different.
        QVERIFY(after.body != first.body);
        QCOMPARE(classResultsFromJson(parsed(after).object()),
                 *classResults(changed, kNhh, kForm4, engine));
    }
};

// Runs without a graphical application, since only the network and the event loop are needed.
QTEST_GUILESS_MAIN(TestResultsService)
#include "tst_results.moc"
