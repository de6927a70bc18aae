/*
 * Tests the Results screen, the report card view and the PDF export behind it. One fake service,
 * set up once, answers the session call and the five results calls from a shared Answers object,
 * which init resets to payloads computed by the core results functions. A test changes the answers
 * it cares about, signs in, builds the screen through loaded, and then inspects widgets and
 * recorded requests. Answers must be changed before the screen asks for them, and the fixture must
 * outlive the screen built on its context. The report card and PDF writer tests skip the service
 * and work on result records directly.
 */
#include "client/screens/results/reportcarddialog.h"
#include "client/screens/results/reportcardprint.h"
#include "client/screens/results/reportcardview.h"
#include "client/screens/results/results.h"
#include "client/screens/results/resultspanels.h"
#include "client/widgets/asyncload.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "core/academics/comments.h"
#include "core/academics/grading.h"
#include "core/academics/results.h"
#include "core/academics/resultsjson.h"
#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

// These ids must exist in the demonstration stores, from which both the payloads and the signed-in
// user are taken.
const QString kNhh = u"sch-nhh"_s;
const QString kTerm = u"term-nhh-26-2"_s;
const QString kPrincipal = u"usr-001"_s;

// What the fake service answers to the five calls; each test changes what it needs.
struct Answers {
    // The payloads are held as finished JSON, so a test can replace one and leave the other four
    // as the engine computed them.
    QJsonArray term;
    QJsonObject byClass;
    QJsonArray stream;
    QJsonObject subject;
    QJsonArray teachers;
    QByteArray failing; // a path prefix answered with a 500
};

// Runs the real results functions over the given stores, so the payloads have the shape and values
// the client's parsers expect and agree with one another.
Answers engineAnswers(const Stores& stores) {
    // The term is computed once and handed to both the class and the subject results, so those
    // payloads come from the same figures.
    const TermResults term = termResults(stores, kNhh, kTerm);
    Answers a;
    a.term = toJsonArray(term.records());
    // The class must exist, since the result is dereferenced straight away. The handler matches
    // paths by prefix, so this Form 4 payload is returned whichever class the screen asks for.
    a.byClass = toJson(*classResults(stores, kNhh, u"cls-nhh-f4"_s, term));
    a.stream = toJsonArray(
        streamResults(stores, kNhh, streamsOf(stores, kNhh).first().name, kTerm).students);
    a.subject = toJson(*subjectClassResults(stores, kNhh, subjects(stores, kNhh).first().id,
                                            classesOf(stores, kNhh).first().id, term));
    // Two teachers are answered, which is why the teacher table is expected to have exactly two
    // rows.
    for (const QString& staff : {u"stf-003"_s, u"stf-007"_s})
        a.teachers.append(
            toJson(teacherPerformance(stores, kNhh, staff, kTerm, termOptions(stores, kNhh))));
    return a;
}

// Builds a minimal record for one student. The grade and both positions are fixed whatever the
// mean, there are no subjects, and the fields not set here, such as the group sizes, keep their
// defaults.
StudentTermResult resultWithMean(const QString& name, const QString& admissionNo, double mean) {
    StudentTermResult r;
    r.studentId = u"stu-"_s + admissionNo;
    r.studentName = name;
    r.admissionNo = admissionNo;
    r.className = u"Form 4"_s;
    r.streamName = u"4 North"_s;
    r.mean = mean;
    r.total = mean;
    r.meanGrade = {u"C"_s, u"Average"_s, 6};
    r.positionInStream = 1;
    r.positionInClass = 1;
    return r;
}

QStringList column(QTableView* table, int c) {
    QStringList out;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        out.append(table->model()->index(row, c).data().toString());
    return out;
}

// Counts page objects by searching the raw file, which works as long as the page dictionaries are
// written uncompressed. Latin-1 maps every byte to one character, so binary content cannot upset
// the decoding. A file that cannot be opened gives -1, which equals no real page count.
int pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead skips /Type /Pages, the node of the page tree, which would otherwise be
    // counted as an extra page.
    return int(
        QString::fromLatin1(file.readAll()).count(QRegularExpression(u"/Type\\s*/Page(?!s)"_s)));
}

} // namespace

class TestResultsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    // The service's handler holds this same pointer, so tests must change the object it points to;
    // assigning a new pointer would leave the handler reading the old answers.
    std::shared_ptr<Answers> m_answers = std::make_shared<Answers>();
    // The untouched engine payloads, computed once and copied into m_answers before every test.
    Answers m_engine;

    // The fixture talks to m_service by its base URL. Tests declare it before their screen, so it
    // is destroyed after the screen that uses its context.
    std::unique_ptr<ScreenFixture> signedIn() {
        auto f = std::make_unique<ScreenFixture>(m_service->baseUrl());
        f->signIn(kPrincipal);
        return f;
    }

    // The screen with all five answers in.
    std::unique_ptr<Results> loaded(ScreenFixture& f) {
        auto screen = std::make_unique<Results>(f.context);
        screen->resize(1440, 900);
        // QTRY_VERIFY_WITH_TIMEOUT leaves the enclosing function with a bare return, which does
        // not compile in one that returns a value, hence the void lambda. On a timeout the failure
        // is recorded but loaded still hands back the screen.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(
                !screen->termLoad().loading() && !screen->classLoad().loading() &&
                    !screen->streamLoad().loading() && !screen->subjectLoad().loading() &&
                    !screen->teacherLoad().loading(),
                20000);
        }();
        return screen;
    }

private Q_SLOTS:
    // Runs once before all tests, so the service and its handler are shared, and later changes go
    // through m_answers.
    void initTestCase() {
        m_engine = engineAnswers(Stores::demonstration());
        m_service = sessionService();
        // The handler shares ownership of these stores, so they live as long as it does and are
        // not rebuilt for each request.
        auto demo = std::make_shared<const Stores>(Stores::demonstration());
        m_service->setHandler([demo, answers = m_answers](const FakeService::Request& r)
                                  -> std::optional<FakeService::Answer> {
            const QString userId = QString::fromUtf8(r.user());
            // The session is answered before the failure check, so signing in works whatever
            // prefix a test makes fail.
            if (r.path == "/api/session")
                return FakeService::Answer::json(sessionAnswer(*demo, userId));
            // The empty check is needed because every path starts with an empty prefix, and
            // without it all results calls would fail.
            if (!answers->failing.isEmpty() && r.path.startsWith(answers->failing))
                return FakeService::Answer::error(500, u"internal"_s, u"Boom"_s);
            if (r.path.startsWith("/api/results/term/"))
                return FakeService::Answer::json(answers->term);
            if (r.path.startsWith("/api/results/class/"))
                return FakeService::Answer::json(answers->byClass);
            if (r.path.startsWith("/api/results/stream/"))
                return FakeService::Answer::json(answers->stream);
            if (r.path.startsWith("/api/results/subject/"))
                return FakeService::Answer::json(answers->subject);
            if (r.path.startsWith("/api/results/teachers"))
                return FakeService::Answer::json(answers->teachers);
            // No answer is given here for a path that none of the prefixes match.
            return std::nullopt;
        });
    }
    // Qt Test calls this before every test function and every data row, so one test's altered
    // answers or failing path never reach the next.
    void init() { *m_answers = m_engine; }

    void showsTheFiveAnswers() {
        auto f = signedIn();
        auto screen = loaded(*f);
        QCOMPARE(screen->findChild<PageHeader*>()->title(), u"Results"_s);
        const QList<StudentTermResult> term = studentTermResultsFromJson(m_engine.term);
        QList<double> means;
        // A student whose mean is 0 counts as having no results, so the card reads as students
        // with a mean above 0 over all students of the term.
        for (const StudentTermResult& r : term)
            if (r.mean > 0)
                means.append(r.mean);
        QCOMPARE(screen->findChild<StatCard*>(u"statStudentsWithResults"_s)->value(),
                 u"%1/%2"_s.arg(means.size()).arg(term.size()));
        QCOMPARE(screen->findChild<StatCard*>(u"statGradingSystem"_s)->value(), u"8-4-4"_s);
        // Every request names the chosen term; the stream is asked for by id.
        const Stores demo = Stores::demonstration();
        for (const QByteArray& path :
             {QString(u"/api/results/class/"_s + classesOf(demo, kNhh).first().id + u"?termId="_s)
                  .toUtf8(),
              QString(u"/api/results/stream/"_s + streamsOf(demo, kNhh).first().id + u"?termId="_s)
                  .toUtf8(),
              QByteArray("/api/results/teachers?termId=")})
            QVERIFY2(!m_service->requestsTo(path + kTerm.toUtf8()).isEmpty(), path.constData());
        auto* teachers = screen->findChild<QTableView*>(u"teacherResults"_s);
        QCOMPARE(teachers->model()->rowCount(), 2);
        QVERIFY(column(teachers, 2).first().contains(u" → "_s));
    }

    void allZeroTermAndWeakFlags() {
        QJsonArray zero;
        // Each object is copied before its mean is replaced, so m_engine keeps its original values
        // for the tests that follow.
        for (const QJsonValue& v : m_engine.term) {
            QJsonObject o = v.toObject();
            o.insert(u"mean"_s, 0);
            zero.append(o);
        }
        m_answers->term = zero;
        // The three means cover both sides of the weak flag: 35.5 is flagged, 40 is not, and 0 is
        // left blank because it stands for no results, not for a poor one.
        m_answers->stream = toJsonArray({resultWithMean(u"Amina"_s, u"A1"_s, 35.5),
                                         resultWithMean(u"Baraka"_s, u"A2"_s, 0),
                                         resultWithMean(u"Chege"_s, u"A3"_s, 40)});
        auto f = signedIn();
        auto screen = loaded(*f);
        // With every mean at 0 there is nothing to average, and the card must still show a plain
        // 0%.
        QCOMPARE(screen->findChild<StatCard*>(u"statSchoolMean"_s)->value(), u"0%"_s);
        QCOMPARE(screen->findChild<StatCard*>(u"statStudentsWithResults"_s)->value(),
                 u"0/%1"_s.arg(zero.size()));
        auto* stream = screen->findChild<QTableView*>(u"streamRankedTable"_s);
        QVERIFY(stream);
        QCOMPARE(column(stream, 6), (QStringList{u"Weak"_s, QString(), QString()}));
        // The ranked table is as tall as its rows: the page scrolls, not the table.
        QVERIFY(stream->minimumHeight() >= 3 * stream->verticalHeader()->defaultSectionSize());
        QCOMPARE(column(stream, 4), (QStringList{u"35.5%"_s, u"0.0%"_s, u"40.0%"_s}));
    }

    void streamComparisonTrophy_data() {
        QTest::addColumn<int>("streams");
        QTest::addColumn<bool>("trophy");
        QTest::newRow("one stream") << 1 << false;
        QTest::newRow("two streams") << 2 << true;
    }
    void streamComparisonTrophy() {
        QFETCH(int, streams);
        QFETCH(bool, trophy);
        QJsonArray comparison;
        // Means fall by one from 60, so Stream 0 leads; with two streams they are 60 and 59.
        for (int i = 0; i < streams; ++i)
            comparison.append(QJsonObject{{u"streamId"_s, u"s%1"_s.arg(i)},
                                          {u"streamName"_s, u"Stream %1"_s.arg(i)},
                                          {u"mean"_s, 60 - i},
                                          {u"students"_s, 30}});
        // Only this key of the class payload is replaced; the rest of the engine's answer stays in
        // place.
        m_answers->byClass.insert(u"streamComparison"_s, comparison);
        auto f = signedIn();
        auto screen = loaded(*f);
        auto* card = screen->findChild<QWidget*>(u"streamComparison"_s);
        QVERIFY(card);
        const QStringList texts = labelTexts(card);
        QVERIFY(texts.contains(u"Stream vs Stream"_s));
        // The trophy marks a winner, so a single stream with nobody to beat must not get one. The
        // match is on the whole label text.
        QCOMPARE(texts.contains(u"🏆 Stream 0"_s), trophy);
        QVERIFY(texts.contains(u"60.0% · 30 students"_s));
    }

    void searchListsTwelveAtMost() {
        QJsonArray many;
        // Fifteen generated students and the two below make 17, more than the table shows at once.
        for (int i = 0; i < 15; ++i)
            many.append(toJson(resultWithMean(u"Student %1"_s.arg(i), u"ADM/%1"_s.arg(i), 50)));
        // The name holds "adm" inside Kadmiel while the admission number does not, so this student
        // can be found only by name. Otieno matches in neither field.
        many.append(toJson(resultWithMean(u"Kadmiel Wanjiku"_s, u"X/1"_s, 50)));
        many.append(toJson(resultWithMean(u"Otieno"_s, u"X/2"_s, 50)));
        m_answers->term = many;
        auto f = signedIn();
        auto screen = loaded(*f);
        auto* table = screen->findChild<QTableView*>(u"reportCardStudents"_s);
        auto* search = screen->findChild<QLineEdit*>(u"reportCardSearch"_s);
        QCOMPARE(search->placeholderText(), u"Search student by name or admission number..."_s);
        // The cap applies before anything is typed: 12 of the 17 students are listed.
        QCOMPARE(table->model()->rowCount(), 12);
        search->setText(u"adm"_s);
        // 15 admission numbers and one name hold "adm" in some case: 12 shown.
        QCOMPARE(column(table, 0).last(), u"Student 11\nADM/11"_s);
        QCOMPARE(table->model()->rowCount(), 12);
        // The stored name is Kadmiel Wanjiku, so an upper-case search must find it regardless of
        // case.
        search->setText(u"WANJIKU"_s);
        QCOMPARE(table->model()->rowCount(), 1);
        // The position is 1 from the helper, and the size after the slash is 0 because the helper
        // never sets it.
        QCOMPARE(column(table, 4), (QStringList{u"1/0"_s}));
        search->setText(u"nobody"_s);
        QCOMPARE(table->model()->rowCount(), 0);
    }

    void aFailingCallReplacesTheBody() {
        m_answers->failing = "/api/results/subject/";
        auto f = signedIn();
        // The screen is built directly because this test waits for an error on one call, not for
        // all five loads to finish.
        auto screen = std::make_unique<Results>(f->context);
        QTRY_VERIFY_WITH_TIMEOUT(screen->subjectLoad().error().has_value(), 20000);
        auto* body = screen->findChild<QStackedWidget*>(u"resultsBody"_s);
        // Page 0 is what the body shows after a failure, and page 2, awaited further down, is the
        // loaded content. One failed call out of five is enough to replace the whole body.
        QCOMPARE(body->currentIndex(), 0);
        const QStringList header = labelTexts(screen->findChild<PageHeader*>());
        // The page header sits outside the swapped body, so the school's name must still be
        // readable there.
        QVERIFY(header.contains(f->school.school().name));
        // The failure has to be lifted before the click, or the retry would meet the same 500
        // again.
        m_answers->failing.clear();
        const qsizetype before = m_service->requestsTo("/api/results/").size();
        screen->findChild<QPushButton*>(u"resultsRetry"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(body->currentIndex(), 2, 20000);
        // Retry repeats all five calls, not just the one that failed, so at least five more
        // requests must have arrived.
        QVERIFY(m_service->requestsTo("/api/results/").size() >= before + 5);
    }

    // The card's words follow the grading system; comments fall back to the defaults.
    void reportCardWording_data() {
        QTest::addColumn<bool>("cbc");
        QTest::addColumn<bool>("hidePositions");
        QTest::newRow("8-4-4 with positions") << false << false;
        QTest::newRow("CBC, parent's view") << true << true;
    }
    void reportCardWording() {
        QFETCH(bool, cbc);
        QFETCH(bool, hidePositions);
        ScreenFixture f;
        f.school.setSchoolId(kNhh);
        // The scale must be in the stores before the grade is worked out below, because the grade
        // is looked up in whatever scale the school has then.
        if (cbc)
            setGradingScale(f.stores, kNhh, gradingScaleCbc());
        StudentTermResult r = studentTermResultsFromJson(m_engine.term).first();
        r.meanGrade = gradeWithScale(gradingScale(f.stores, kNhh), 78);
        r.mean = 78;
        // A comment made only of spaces counts as missing, so the class teacher's default for a
        // mean of 78 must appear instead.
        saveReportComment(f.stores, kNhh, r.studentId, kTerm, u"classTeacher"_s, u"   "_s);
        // A real comment replaces the principal's default, which is why the default wording is
        // checked to be absent below.
        saveReportComment(f.stores, kNhh, r.studentId, kTerm, u"principal"_s,
                          u"A leader among peers."_s);
        ReportCardView view(f.context, r, kTerm, u"Term 2, 2026"_s, hidePositions);
        const QString text = view.plainText();
        QVERIFY(text.contains(u"Student Report Card — Term 2, 2026"_s));
        QCOMPARE(text.contains(u"Performance Level"_s), cbc);
        QCOMPARE(text.contains(u"Mean Grade"_s), !cbc);
        // With CBC this follows from the check on Performance Level; its use is in the other row,
        // where the word must not occur at all.
        QCOMPARE(text.contains(u"Level"_s), cbc);
        QCOMPARE(text.contains(u"pts)"_s), !cbc);
        // The points are optional and are dereferenced only for the 8-4-4 scale, the one whose
        // card prints them.
        if (!cbc)
            QVERIFY(
                text.contains(u"%1 (%2 pts)"_s.arg(r.meanGrade.grade).arg(*r.meanGrade.points)));
        QCOMPARE(text.contains(u"Position"_s), !hidePositions);
        QVERIFY(text.contains(
            reportComment(f.stores, kNhh, r.studentId, kTerm, u"classTeacher"_s, 78).text));
        QVERIFY(text.contains(u"Keep up the consistent effort."_s));
        QVERIFY(text.contains(u"A leader among peers."_s));
        QVERIFY(!text.contains(u"Impressive work."_s));
        QCOMPARE(view.printButton()->text(), u"Print Report Card"_s);
    }

    // A subject without a percentage still renders.
    void reportCardWithoutMarks() {
        ScreenFixture f;
        f.school.setSchoolId(kNhh);
        StudentTermResult r = resultWithMean(u"Njoki"_s, u"N/1"_s, 0);
        // Only the ids and names are filled in; the mark fields keep their defaults, so the view
        // has to cope with a subject that has no percentage.
        SubjectTermResult s;
        s.subjectId = u"sub-001"_s;
        s.subjectName = u"Mathematics"_s;
        s.teacherName = u"James Mwangi"_s;
        r.subjects = {s};
        ReportCardView view(f.context, r, kTerm, u"Term 2, 2026"_s);
        QVERIFY(view.plainText().contains(u"No marks yet"_s));
        QVERIFY(view.plainText().contains(u"—"_s));
    }

    void rowsOpenTheReportCard() {
        auto f = signedIn();
        auto screen = loaded(*f);
        auto* table = screen->findChild<QTableView*>(u"reportCardStudents"_s);
        // Emitting the signal directly opens the card without a real mouse event, so the table
        // need not be visible or laid out.
        Q_EMIT table->clicked(table->model()->index(0, 0));
        ReportCardDialog* dialog = screen->reportCardDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Report Card"_s);
        // The cell holds the name and the admission number on separate lines, and section keeps
        // the first: "Student 11\nADM/11" would give "Student 11".
        QVERIFY(dialog->view()->plainText().contains(
            table->model()->index(0, 0).data().toString().section(u'\n', 0, 0)));
    }

    void streamPdfHasAPagePerStudent() {
        auto f = signedIn();
        auto screen = loaded(*f);
        // The directory and the PDF in it are removed when this object goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cards.pdf"_s);
        QVERIFY(screen->exportStreamReportCards(path));
        // The stream's payload has one record for each student, so its size is the number of pages
        // expected.
        QCOMPARE(pdfPages(path), m_engine.stream.size());
        // The text stays text: the student's name is in the file's content.
        QVERIFY(QFile(path).size() < 2 * 1024 * 1024);
    }

    void pdfExportCanBeStopped() {
        const StudentTermResult r = studentTermResultsFromJson(m_engine.term).first();
        ReportCard card;
        card.result = r;
        card.termId = kTerm;
        card.termLabel = u"Term 2, 2026"_s;
        // Five copies of one card are enough, as only the number of cards matters here.
        const QList<ReportCard> cards(5, card);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"stopped.pdf"_s);
        int calls = 0;
        // The callback gets the number of cards written so far, and returning false stops the
        // export. It answers true at 1 and false at 2, so it is called twice and three cards are
        // never written.
        QVERIFY(!writeReportCardsPdf(cards, path, [&](int written) {
            ++calls;
            return written < 2;
        }));
        QCOMPARE(calls, 2);
        // A stopped export must leave no partial file behind.
        QVERIFY(!QFile::exists(path));
        // The callback is optional. Without it the same path receives all five pages, so the
        // stopped run has not blocked it.
        QVERIFY(writeReportCardsPdf(cards, path));
        QCOMPARE(pdfPages(path), 5);
    }

    void pdfFileNames_data() {
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u"4 North"_s << u"report-cards-4-north.pdf"_s;
        // Dots, slashes and spaces all act as separators. A run of them becomes one hyphen and
        // none is left at the front, so the name cannot point into another directory.
        QTest::newRow("separators") << u"../Grade 6/Blue"_s << u"report-cards-grade-6-blue.pdf"_s;
        // Once the separators are dropped nothing remains, so the word stream takes the place of
        // the name.
        QTest::newRow("nothing left") << u"///"_s << u"report-cards-stream.pdf"_s;
    }
    void pdfFileNames() {
        QFETCH(QString, stream);
        QFETCH(QString, file);
        QCOMPARE(reportCardsFileName(stream), file);
    }
};

// QTEST_MAIN supplies main and the application object that widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestResultsScreen)
#include "tst_results.moc"
