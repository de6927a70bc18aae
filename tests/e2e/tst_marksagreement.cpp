/*
 * Signs in to a running service through the client's fixture and looks at the marks its stores
 * then hold. One test signs two users of different schools in on the same fixture and expects the
 * term results to be worked out again for the second. The other posts a mark, restarts the service
 * on the same database file and reads the mark back through a new fixture. The service has to be
 * started before a fixture is built, because the fixture is given its address.
 */
#include "tests/client/support/screenfixture.h"
#include "tests/e2e/clientharness.h"

#include "core/academics/marks.h"
#include "core/academics/results.h"
#include "core/access/users.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::ClientHarness;
using testing::ScreenFixture;

namespace {

const QString kNhh = u"sch-nhh"_s;
const QString kTeacher = u"usr-003"_s;

// A row whose total is zero does not count, so a list of students without marks gives false, as an
// empty list does.
bool anyMarked(const TermResults& results) {
    for (const TermStudentResult& r : results.students)
        if (r.total > 0)
            return true;
    return false;
}

// Posts through the client's own service client and waits for the answer.
ApiResult post(ApiClient& api, const QString& path, const QJsonObject& body) {
    // Waiting runs the event loop, which the reply needs in order to arrive. The optional tells
    // "no answer yet" from an answer that reports a failure.
    std::optional<ApiResult> answer;
    api.apiPost(nullptr, path, body, [&](const ApiResult& r) { answer = r; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20000))
        return {};
    return *answer;
}

} // namespace

// The client's marks store follows the school it signed in to and agrees
// with the service's marks, also after both programs restart.
class TestMarksAgreement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A second school's sign-in builds the marks from that school: its
    // results are not the empty results of marks read for the first.
    void secondSchoolGetsItsOwnMarks() {
        ClientHarness h;
        QVERIFY(h.startService());
        ScreenFixture f(h.baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        QVERIFY(anyMarked(termResults(f.stores, kNhh, *currentTermId(f.stores, kNhh))));
        // Read after the first school's results were worked out, so a rise seen later comes from
        // the second sign-in and not from that calculation.
        const int version = marksVersion(f.stores);

        // The same fixture is used again on purpose: its stores still hold what was built for the
        // first school.
        QVERIFY(f.signIn(u"usr-014"_s));
        QVERIFY(marksVersion(f.stores) > version);
        const QString mpa = u"sch-mpa"_s;
        QVERIFY(!marks(f.stores, mpa).isEmpty());
        QVERIFY(anyMarked(termResults(f.stores, mpa, *currentTermId(f.stores, mpa))));
    }

    // A mark saved through the service is in the client's marks store after
    // the service and the client have both been restarted.
    void savedMarkSurvivesRestartOfBoth() {
        // Declared before the harness and so destroyed after it: the folder with the database file
        // outlasts the harness that uses it.
        QTemporaryDir dir;
        ClientHarness h;
        h.useDatabaseFile(dir.filePath(u"service.sqlite"_s));
        QVERIFY(h.startService());

        // These live outside the block because the second client looks the mark up by them after
        // the first is gone.
        QString assessmentId, subjectId, studentId;
        std::optional<QString> paperCode;
        {
            ScreenFixture f(h.baseUrl());
            QVERIFY(f.signIn(kTeacher));
            TeachingAllocation alloc;
            // There is no break: the test for an empty assessmentId makes the first pair open for
            // entry win and skips the rest.
            for (const TeachingAllocation& own :
                 allocationsOfStaff(f.stores, kNhh, *f.user.user()->staffId))
                for (const Assessment& a : formalAssessments(f.stores, kNhh))
                    if (assessmentId.isEmpty() &&
                        !isMarkEntryLocked(f.stores, kNhh, a.id, own.subjectId, own.streamId)) {
                        assessmentId = a.id;
                        alloc = own;
                        const QList<SubjectPaper> papers =
                            papersFor(f.stores, kNhh, own.subjectId, a);
                        if (!papers.isEmpty())
                            paperCode = papers.first().code;
                    }
            QVERIFY(!assessmentId.isEmpty());
            subjectId = alloc.subjectId;
            studentId =
                streamRoster(f.stores, kNhh, streamById(f.stores, alloc.streamId)->name).first().id;
            // A half mark also shows that the score is not cut to a whole number on its way to the
            // database and back.
            QJsonObject entry{{u"studentId"_s, studentId}, {u"score"_s, 3.5}};
            if (paperCode)
                entry.insert(u"paperCode"_s, *paperCode);
            const QJsonObject body{{u"assessmentId"_s, assessmentId},
                                   {u"subjectId"_s, subjectId},
                                   {u"streamId"_s, alloc.streamId},
                                   {u"entries"_s, QJsonArray{entry}}};
            QVERIFY(post(f.api, u"/api/marks"_s, body).ok());
        }
        h.stopService();
        QVERIFY(h.startService());

        ScreenFixture again(h.baseUrl());
        QVERIFY(again.signIn(u"usr-001"_s));
        const QList<Mark> found =
            marks(again.stores, kNhh, {assessmentId, subjectId, studentId, std::nullopt});
        // A student may have marks for several papers, so the paper is compared here. An empty
        // paperCode matches only a mark that has none.
        const auto saved = std::find_if(found.cbegin(), found.cend(),
                                        [&](const Mark& m) { return m.paperCode == paperCode; });
        QVERIFY(saved != found.cend());
        QCOMPARE(saved->score, 3.5);
        // The principal reads the mark, so this tells the staff member who saved it from the user
        // who is signed in now.
        QCOMPARE(saved->enteredBy, *userById(again.stores, kTeacher)->staffId);
    }
};

QTEST_MAIN(TestMarksAgreement)
#include "tst_marksagreement.moc"
