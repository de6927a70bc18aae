/*
 * Opens the Results screen on data from a running service and checks its figures, its PDF export
 * and its pictures. In the first test a teacher posts a mark from one client, and a second client
 * then compares the results it was served with those worked out from its own stores. The other two
 * export a stream's report cards and go through the tabs at two window sizes. Each waits for
 * loaded() before it reads the screen, because the five loads finish at their own pace.
 */
#include "client/frame/gate.h"
#include "client/frame/mainframe.h"
#include "client/frame/router.h"
#include "client/screens/results/reportcarddialog.h"
#include "client/screens/results/results.h"
#include "client/widgets/asyncload.h"
#include "client/widgets/statcard.h"
#include "core/academics/marks.h"
#include "core/academics/results.h"
#include "core/academics/resultsjson.h"
#include "core/academics/subjects.h"
#include "core/store/stores.h"
#include "core/util/numeric.h"
#include "tests/client/support/screenfixture.h"
#include "tests/e2e/clientharness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::ClientHarness;
using testing::ScreenFixture;

namespace {

const QString kNhh = u"sch-nhh"_s;
const QString kTeacher = u"usr-003"_s;
const QString kPrincipal = u"usr-001"_s;

// Turns the callback into a return value by running the event loop until the answer is there.
// After 20 seconds without one the caller gets a default result.
ApiResult post(ApiClient& api, const QString& path, const QJsonObject& body) {
    std::optional<ApiResult> answer;
    api.apiPost(nullptr, path, body, [&](const ApiResult& r) { answer = r; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20000))
        return {};
    return *answer;
}

// Data left from before does not count while a load is running, and neither does a load that ended
// without data. A failed load therefore shows up as a timeout in the tests.
bool loaded(const Results& screen) {
    for (const AsyncLoad* load : {&screen.termLoad(), &screen.classLoad(), &screen.streamLoad(),
                                  &screen.subjectLoad(), &screen.teacherLoad()})
        if (load->loading() || !load->data())
            return false;
    return true;
}

} // namespace

// The Results screen of the real client against the real service: the
// service's figures are the ones the client's own engine works out from the
// marks it holds, also after a teacher saves a mark.
class TestResultsEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSavedMarkChangesBothAlike() {
        ClientHarness h;
        QVERIFY(h.startService());
        QString studentId;
        {
            // The teacher's client lives in this block only. The student's id is what is carried
            // on to the comparison.
            ScreenFixture teacher(h.baseUrl());
            QVERIFY(teacher.signIn(kTeacher));
            const QString term = *currentTermId(teacher.stores, kNhh);
            // Doubles as the sign that something was found: once it is filled, the condition in
            // the loops fails and the first open assessment stays.
            QJsonObject body;
            for (const TeachingAllocation& own :
                 allocationsOfStaff(teacher.stores, kNhh, *teacher.user.user()->staffId))
                for (const Assessment& a : formalAssessments(teacher.stores, kNhh))
                    if (body.isEmpty() && a.termId == term &&
                        !isMarkEntryLocked(teacher.stores, kNhh, a.id, own.subjectId,
                                           own.streamId)) {
                        studentId = streamRoster(teacher.stores, kNhh,
                                                 streamById(teacher.stores, own.streamId)->name)
                                        .first()
                                        .id;
                        QJsonObject entry{{u"studentId"_s, studentId}, {u"score"_s, 1}};
                        const QList<SubjectPaper> papers =
                            papersFor(teacher.stores, kNhh, own.subjectId, a);
                        // With papers the mark goes to the first one; without them the entry is
                        // sent with no paper code.
                        if (!papers.isEmpty())
                            entry.insert(u"paperCode"_s, papers.first().code);
                        body = {{u"assessmentId"_s, a.id},
                                {u"subjectId"_s, own.subjectId},
                                {u"streamId"_s, own.streamId},
                                {u"entries"_s, QJsonArray{entry}}};
                    }
            QVERIFY(!body.isEmpty());
            QVERIFY(post(teacher.api, u"/api/marks"_s, body).ok());
        }

        // Built after the mark was posted, so the stores it loads at sign-in already contain it.
        ScreenFixture f(h.baseUrl());
        QVERIFY(f.signIn(kPrincipal));
        Results screen(f.context);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), 30000);
        const QString term = *currentTermId(f.stores, kNhh);
        const QList<StudentTermResult> engine = termResults(f.stores, kNhh, term).records();
        // The rows as the screen received them, turned back into the engine's own type so that the
        // two lists can be compared directly.
        const QList<StudentTermResult> served =
            studentTermResultsFromJson(screen.termLoad().data()->toArray());
        QCOMPARE(served.size(), engine.size());
        // Lists are compared position by position, so the order of the students has to agree too,
        // not just their figures.
        QCOMPARE(served, engine);
        // The marked student's low score is in both.
        const auto mine =
            std::find_if(served.cbegin(), served.cend(),
                         [&](const StudentTermResult& r) { return r.studentId == studentId; });
        QVERIFY(mine != served.cend());
        // Checks the lookup of a single student as well, which is a call of its own beside the one
        // for the whole term.
        QCOMPARE(*mine, *studentTermResult(f.stores, kNhh, studentId, term));

        // Students with a mean of zero are left out, or they would pull the school's mean down:
        // 60, 50 and 0 give (60 + 50) / 2 = 55 and the card reads 55%, not a third of 110.
        QList<double> means;
        for (const StudentTermResult& r : engine)
            if (r.mean > 0)
                means.append(r.mean);
        QCOMPARE(screen.findChild<StatCard*>(u"statSchoolMean"_s)->value(),
                 QString::number(round1(mean(means))) + u'%');
    }

    // A stream's cards as one PDF from the service's answer: a page a student.
    void streamCardsAsOnePdf() {
        ClientHarness h;
        QVERIFY(h.startService());
        ScreenFixture f(h.baseUrl());
        QVERIFY(f.signIn(kPrincipal));
        Results screen(f.context);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(screen), 30000);
        // The expected number of pages comes from the stream the screen has loaded, and an empty
        // stream would make the comparison pointless.
        const qsizetype students = screen.streamLoad().data()->toArray().size();
        QVERIFY(students > 0);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cards.pdf"_s);
        QVERIFY(screen.exportStreamReportCards(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte into one character, so the binary parts of the PDF do not upset
        // the search.
        const QString content = QString::fromLatin1(file.readAll());
        // Counts the page objects. The look-ahead leaves out /Type /Pages, the node that groups
        // them: with 30 students there must be 30 matches, not 31.
        QCOMPARE(content.count(QRegularExpression(u"/Type\\s*/Page(?!s)"_s)), students);
    }

    // The screen as the principal sees it, each tab at the shell's size and
    // at its minimum, and a report card; with KITABORA_SCREENSHOTS set to a
    // folder the pictures and a stream's PDF are saved there.
    void screenshots() {
        const QString folder = qEnvironmentVariable("KITABORA_SCREENSHOTS");
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(kPrincipal));
        w.router().navigate(u"/results"_s);
        // findChild() looks below a widget but not at the widget itself, so the case where the
        // current screen is the Results screen needs the cast that follows.
        auto* screen = w.gate().frame()->currentScreen()->findChild<Results*>();
        if (!screen)
            screen = qobject_cast<Results*>(w.gate().frame()->currentScreen());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*screen), 30000);
        // A failed check leaves this lambda only, and the test goes on with the next picture.
        const auto save = [&](QWidget& widget, const QString& name) {
            // Layouts of freshly built panels settle over a few rounds of events.
            QTest::qWait(150);
            const QPixmap picture = widget.grab();
            QVERIFY(!picture.isNull());
            if (!folder.isEmpty())
                QVERIFY(picture.save(QDir(folder).filePath(name)));
        };
        // In the order of the tabs, because one index picks both the tab and the name in its file.
        const char* tabs[] = {"class", "stream", "subject", "teacher", "report-cards"};
        auto* tabWidget = screen->findChild<QTabWidget*>(u"resultsTabs"_s);
        for (const QSize size : {QSize(1440, 900), QSize(1024, 640)})
            for (int t = 0; t < 5; ++t) {
                w.resize(size);
                tabWidget->setCurrentIndex(t);
                // The first tab gives results-class.png at 1440 pixels wide and
                // results-class-minimum.png at 1024.
                save(w, u"results-%1%2.png"_s.arg(QLatin1StringView(tabs[t]),
                                                  size.width() < 1440 ? u"-minimum"_s : QString()));
            }
        w.resize(1440, 900);
        // Takes the first student of the loaded stream, which therefore must not be empty. The
        // call returns while the dialog is open, so the test can fetch it, take its picture and
        // close it.
        screen->openReportCard(
            studentTermResultsFromJson(screen->streamLoad().data()->toArray()).first());
        ReportCardDialog* dialog = screen->reportCardDialog();
        QVERIFY(dialog);
        QTest::qWait(50);
        save(*dialog, u"results-report-card.png"_s);
        dialog->close();
        // The PDF is for looking at, so it is written only when a folder was given; its pages are
        // counted in the test above.
        if (!folder.isEmpty())
            QVERIFY(screen->exportStreamReportCards(QDir(folder).filePath(u"report-cards.pdf"_s)));
    }
};

QTEST_MAIN(TestResultsEndToEnd)
#include "tst_results.moc"
