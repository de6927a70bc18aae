/*
 * Drives a real mark entry screen against a fake service and checks what the teacher sees and what
 * is sent. Nearly all tests start from EnglishSheet, whose open() signs in a teacher, picks the
 * allocation and assessment and waits for the sheet; they then type through the model or the
 * widgets. The test and the service's handler share one MarksAnswers, read as each request
 * arrives, so an answer has to be changed before the action that fetches it. Results come back
 * through the event loop, hence the waiting macros after a send or a reload.
 */
#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include "client/screens/marks/markdialogs.h"
#include "client/screens/marks/markentryscreen.h"
#include "client/screens/marks/marksheetmodel.h"
#include "client/screens/marks/marksheetview.h"
#include "client/widgets/emptystate.h"
#include "core/academics/grading.h"
#include "core/academics/subjects.h"
#include "core/access/users.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

const QString kNhh = u"sch-nhh"_s;

// What the fake service answers to the marks calls; tests change it.
struct MarksAnswers {
    // An id without an entry is answered with an empty array, so by default a sheet has no marks.
    QHash<QString, QJsonArray> marks; // by assessment id
    // An id without an entry gives 0, an answer without added delay.
    QHash<QString, int> marksDelay;   // ms, by assessment id
    // One lock state for the whole service: it is returned whichever assessment the request names.
    QJsonObject lock{{u"locked"_s, false}, {u"submission"_s, QJsonValue::Null}};
    // Takes precedence over lock; the request is then left open without an answer.
    bool lockHangs = false;
    // The count is fixed and not worked out from the posted entries, so a test about the count
    // sets its own.
    FakeService::Answer save = FakeService::Answer::json(QJsonObject{{u"written"_s, 3}});
    FakeService::Answer submit = FakeService::Answer::json(QJsonObject{});
};

// The handler keeps its own shared pointers to the answers and the directory, so both live as long
// as the service needs them. A test that holds the same MarksAnswers can change later replies
// without installing a new handler.
std::unique_ptr<FakeService> marksService(std::shared_ptr<MarksAnswers> answers) {
    auto service = std::make_unique<FakeService>();
    auto directory = std::make_shared<const Stores>(Stores::demonstration());
    service->setHandler(
        [directory, answers](const FakeService::Request& r) -> std::optional<FakeService::Answer> {
            const QString userId = QString::fromUtf8(r.user());
            // The request path still carries its query string, so it is parsed as a URL first;
            // comparing it raw would miss "/api/marks?assessmentId=…".
            const QUrl url(QString::fromUtf8(r.path));
            const QUrlQuery query(url);
            const QString path = url.path();
            // A user id absent from the directory does not match here and falls through to the
            // nullopt at the end.
            if (r.method == "GET" && path == u"/api/session" && userById(*directory, userId))
                return FakeService::Answer::json(sessionAnswer(*directory, userId));
            if (r.method == "GET" && path == u"/api/marks") {
                const QString id = query.queryItemValue(u"assessmentId"_s);
                return FakeService::Answer::json(answers->marks.value(id))
                    .after(answers->marksDelay.value(id));
            }
            if (r.method == "GET" && path == u"/api/marks/lock-state")
                return answers->lockHangs ? FakeService::Answer::never()
                                          : FakeService::Answer::json(answers->lock);
            if (r.method == "POST" && path == u"/api/marks")
                return answers->save;
            if (r.method == "POST" && path == u"/api/marks/submit")
                return answers->submit;
            if (r.method == "POST" && path == u"/api/marks/sync")
                return FakeService::Answer::json(QJsonObject{{u"sheets"_s, QJsonArray()}});
            return std::nullopt;
        });
    return service;
}

// Returns an empty id when no subject of the school has exactly this name.
QString subjectNamed(const Stores& stores, const QString& name) {
    for (const Subject& s : subjects(stores, kNhh))
        if (s.name == name)
            return s.id;
    return {};
}

// A teacher of the demonstration school who teaches the subject.
QString teacherOf(const Stores& stores, const QString& subjectName) {
    const QString subjectId = subjectNamed(stores, subjectName);
    // The first match in store order wins. staffId is optional and must be tested before it is
    // dereferenced in the inner loop.
    for (const AppUser& u : stores.users.users)
        if (u.schoolId == kNhh && u.role == u"teacher" && u.staffId)
            for (const TeachingAllocation& a : allocationsOfStaff(stores, kNhh, *u.staffId))
                if (a.subjectId == subjectId)
                    return u.id;
    return {};
}

// Selects the first item with the prefix, since the labels may go on after it, as in "English —
// …". Returns false and leaves the selection alone when nothing matches. Choosing the item that is
// already current emits no change signal, so it starts nothing.
bool chooseItem(QComboBox* combo, const QString& startsWith) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(startsWith)) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}

// Waits for the state and for the end of fetching, so that after reload() the caller reads the new
// marks and not a sheet still being refreshed. The event loop runs meanwhile, for at most 10
// seconds.
bool sheetShown(const MarkEntryScreen& screen) {
    return QTest::qWaitFor([&] { return screen.sheetState() == u"sheet" && !screen.fetching(); },
                           10000);
}

QStringList headers(const MarkSheetModel* model) {
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out.append(model->headerData(c, Qt::Horizontal).toString());
    return out;
}

// An editor that was hidden can still be a child of the view, so the first match by name alone
// might be a stale one.
QLineEdit* openEditor(MarkSheetView* view) {
    for (QLineEdit* e : view->findChildren<QLineEdit*>(u"markCellEditor"_s))
        if (!e->isHidden())
            return e;
    return nullptr;
}

// A signed-in English teacher on the English sheet of the term's end-term exam.
struct EnglishSheet {
    // The order of these members matters: the service is built from the answers and the fixture
    // from the service's URL. Destruction runs backwards, so the screen goes before the fixture
    // whose context it uses, and the service outlives both.
    std::shared_ptr<MarksAnswers> answers = std::make_shared<MarksAnswers>();
    std::unique_ptr<FakeService> service = marksService(answers);
    ScreenFixture f{service->baseUrl()};
    std::unique_ptr<MarkEntryScreen> screen;

    // False means a step failed and the sheet is unusable; screen may still be null then, so
    // model() must not be called. Tests therefore wrap this in QVERIFY, which ends the test on
    // failure.
    bool open(const QString& assessmentName = u"End-Term Exam"_s) {
        const QString teacher = teacherOf(f.stores, u"English"_s);
        if (teacher.isEmpty() || !f.signIn(teacher))
            return false;
        screen = std::make_unique<MarkEntryScreen>(f.context);
        screen->resize(1200, 800);
        screen->show();
        if (!chooseItem(screen->allocationChoice(), u"English — "_s))
            return false;
        if (!chooseItem(screen->assessmentChoice(), assessmentName))
            return false;
        return sheetShown(*screen);
    }
    MarkSheetModel* model() const { return screen->model(); }
};

} // namespace

// Qt Test runs each private slot as a test, and one with a partner ending in _data once per row of
// that table. Every test builds its own service and screen, so none depends on what an earlier one
// left behind.
class TestMarkEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnsOfTheSheet_data();
    void columnsOfTheSheet();
    void invalidCellBlocksBothButtons();
    void rowPercentageSkipsBlankPapers();
    void buttonsFollowTypingAndLock();
    void saveToastSaysWhatWasWritten_data();
    void saveToastSaysWhatWasWritten();
    void refusedSaveKeepsTheEntries();
    void submitFailingAfterSaveIsNotLocked();
    void keyboardMoves_data();
    void keyboardMoves();
    void termChangeTakesTheFirstAssessment();
    void unsavedMarksAreNotDiscardedWithoutAsking();
    void olderFetchIsDropped();
    void fetchFailureOffersTryAgain();
    void noAllocationsShowsTheEmptyState();
    void auditTrailListsTheServiceMarks();
};

void TestMarkEntry::columnsOfTheSheet_data() {
    QTest::addColumn<QString>("assessment");
    QTest::addColumn<QStringList>("expected");

    // The entry columns start at model column 3, after the three that identify the student. With
    // three papers, Subject % is column 6 and Grade column 7, the indexes other tests use.
    QTest::newRow("end-term: three papers and Subject %")
        << u"End-Term Exam"_s
        << QStringList{u"#"_s,
                       u"Student"_s,
                       u"Adm No"_s,
                       u"Paper 1 / 60\nFunctional skills"_s,
                       u"Paper 2 / 80\nComprehension & literary appreciation"_s,
                       u"Paper 3 / 60\nCreative composition"_s,
                       u"Subject %"_s,
                       u"Grade"_s,
                       u"Audit"_s};
    // With a single score there is one entry column and no percentage column, so Grade moves up to
    // column 4.
    QTest::newRow("mid-term: one score, no Subject %")
        << u"Mid-Term Exam"_s
        << QStringList{u"#"_s, u"Student"_s, u"Adm No"_s, u"Score / 100"_s, u"Grade"_s, u"Audit"_s};
}

void TestMarkEntry::columnsOfTheSheet() {
    QFETCH(QString, assessment);
    QFETCH(QStringList, expected);
    EnglishSheet s;
    QVERIFY(s.open(assessment));
    QCOMPARE(headers(s.model()), expected);
    QVERIFY(s.model()->rowCount() > 0);
    // Each entry cell names its column and student for assistive technology.
    const QModelIndex cell = s.model()->index(0, 3);
    // section() keeps the part of the header before " / ", so "Paper 1 / 60…" gives "Paper 1 for"
    // and the student's name, and "Score / 100" gives "Score for" and the name.
    QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), expected.at(3).section(u" / "_s, 0, 0) +
                                                               u" for "_s +
                                                               s.model()->students().first().name);
}

void TestMarkEntry::invalidCellBlocksBothButtons() {
    EnglishSheet s;
    QVERIFY(s.open());
    QVERIFY(s.screen->submitButton()->isEnabled());
    const QModelIndex p1 = s.model()->index(0, 3);
    // setData() returns true although 61 is above the paper's maximum of 60: a bad score is
    // accepted as text and flagged by a note, and the flag is what disables both buttons.
    QVERIFY(s.model()->setData(p1, u"61"_s));
    QCOMPARE(p1.data(MarkSheetModel::kInvalidNoteRole).toString(), u"0–60 only"_s);
    QVERIFY(!s.screen->saveButton()->isEnabled());
    QVERIFY(!s.screen->submitButton()->isEnabled());

    // A blank cell is valid. The cell was blank when the sheet opened, yet Save stays enabled, so
    // having typed counts here even when the text is back where it began.
    QVERIFY(s.model()->setData(p1, u""_s));
    QVERIFY(p1.data(MarkSheetModel::kInvalidNoteRole).isNull());
    QVERIFY(s.screen->saveButton()->isEnabled());
    QVERIFY(s.screen->submitButton()->isEnabled());
}

void TestMarkEntry::rowPercentageSkipsBlankPapers() {
    EnglishSheet s;
    QVERIFY(s.open());
    MarkSheetModel* m = s.model();
    // setCellText() counts entry columns from 0, unlike model indexes, where the same paper is
    // column 3. 45 of 60 is 75% and 30 of 60 is 50%, which gives 62.5% averaged or pooled as 75 of
    // 120. Counting the blank paper as zero would give 75 of 200, or 37.5%.
    m->setCellText(0, 0, u"45"_s);
    m->setCellText(0, 1, u""_s);
    m->setCellText(0, 2, u"30"_s);
    QCOMPARE(m->rowPercent(0), std::optional<double>(62.5));
    QCOMPARE(m->index(0, 6).data().toString(), u"62.5%"_s);
    QCOMPARE(m->index(0, 7).data().toString(), gradeFor(s.f.stores, kNhh, 62.5).grade);
    // Two of three papers: not yet entered.
    QCOMPARE(m->enteredCount(), 0);
    // An unreadable score fills the cell, so the row now counts as entered, but it is left out of
    // the percentage just as a blank is.
    m->setCellText(0, 1, u"abc"_s);
    QCOMPARE(m->enteredCount(), 1); // filled in, valid or not
    QCOMPARE(m->rowPercent(0), std::optional<double>(62.5));
    QVERIFY(s.screen->footerText().startsWith(u"1/"_s));
    QVERIFY(s.screen->footerText().endsWith(u" scores entered · unsaved changes"_s));
}

void TestMarkEntry::buttonsFollowTypingAndLock() {
    EnglishSheet s;
    QVERIFY(s.open());
    QVERIFY(!s.screen->saveButton()->isEnabled());
    QVERIFY(s.screen->submitButton()->isEnabled()); // an unchanged sheet may be submitted
    s.model()->setCellText(2, 1, u"70"_s);
    QVERIFY(s.screen->saveButton()->isEnabled());

    // While the lock state of another sheet is on its way, that sheet is closed.
    s.model()->clearEdits();
    // The edits are cleared first because unsaved marks would raise the discard question and keep
    // the old assessment. The flag is set before the choice, since the handler reads it when the
    // lock request arrives.
    s.answers->lockHangs = true;
    QVERIFY(chooseItem(s.screen->assessmentChoice(), u"Mid-Term Exam"_s));
    QCOMPARE(s.screen->sheetState(), u"loading"_s);
    // An unknown lock state counts as locked, so nothing can be typed or sent on a sheet that may
    // turn out to be closed.
    QVERIFY(s.screen->locked());
    QVERIFY(!s.screen->submitButton()->isEnabled());
    QVERIFY(!s.screen->saveButton()->isEnabled());
    QVERIFY(s.screen->bannerText().isEmpty()); // nothing is known of a lock yet
}

// Zero, one and several each have their own wording.
void TestMarkEntry::saveToastSaysWhatWasWritten_data() {
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("description");
    QTest::newRow("nothing new")
        << 0 << u"No changes to save — the scores on screen already match the server."_s;
    QTest::newRow("one") << 1 << u"1 score written. Still editable until you submit."_s;
    QTest::newRow("three") << 3 << u"3 scores written. Still editable until you submit."_s;
}

void TestMarkEntry::saveToastSaysWhatWasWritten() {
    QFETCH(int, written);
    QFETCH(QString, description);
    // The toast repeats the service's count and not the number of cells sent: each row posts the
    // same two scores while the answer says 0, 1 or 3.
    EnglishSheet s;
    s.answers->save = FakeService::Answer::json(QJsonObject{{u"written"_s, written}});
    QVERIFY(s.open());
    // The fetch that follows the save answers late, so what is on screen
    // between the save and that answer can be seen.
    s.answers->marksDelay.insert(s.screen->assessmentChoice()->currentData().toString(), 30000);
    // These two cells are the only ones filled: Paper 1 of the first student and Paper 3 of the
    // second. The posted entries are checked against them below.
    s.model()->setCellText(0, 0, u"45"_s);
    s.model()->setCellText(1, 2, u"30.5"_s);
    s.screen->saveButton()->click();
    QCOMPARE(s.screen->busy(), MarkEntryScreen::Busy::Save);
    QCOMPARE(s.screen->saveButton()->text(), u"Saving…"_s);
    QVERIFY(!s.screen->submitButton()->isEnabled()); // no second send while one runs
    // Busy ends with the answer to the save; it does not wait for the following fetch, which is
    // held back 30 seconds, longer than this macro waits.
    QTRY_COMPARE(s.screen->busy(), MarkEntryScreen::Busy::None);
    // value(0) gives an empty pair when no toast was raised, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(s.f.toastTexts().value(0), (QPair<QString, QString>{u"Marks saved"_s, description}));
    QVERIFY(!s.model()->unsaved());

    // Every valid cell went, changed or not, in roster then paper order.
    const auto posts = s.service->requestsTo("/api/marks");
    // Fetches of marks use the same path, so the loop keeps only the POST to exactly that path;
    // submit and sync have longer ones.
    QByteArray body;
    for (const auto& r : posts)
        if (r.method == "POST" && r.path == "/api/marks")
            body = r.body;
    const QJsonArray entries = QJsonDocument::fromJson(body).object().value(u"entries"_s).toArray();
    // Blank cells are left out of the request and not sent as null or zero.
    QCOMPARE(entries.size(), 2);
    const QString first = s.model()->students().at(0).id;
    QCOMPARE(entries.at(0).toObject(),
             (QJsonObject{{u"studentId"_s, first}, {u"score"_s, 45}, {u"paperCode"_s, u"P1"_s}}));
    QCOMPARE(entries.at(1).toObject().value(u"paperCode"_s).toString(), u"P3"_s);
    // The score travels as a JSON number and keeps its half mark.
    QCOMPARE(entries.at(1).toObject().value(u"score"_s).toDouble(), 30.5);
    // The typed values stay on screen until the service's marks replace them.
    QCOMPARE(s.model()->cellText(0, 0), u"45"_s);
}

void TestMarkEntry::refusedSaveKeepsTheEntries() {
    EnglishSheet s;
    // The refusal's message is expected word for word in both the toast and the error text on the
    // screen.
    s.answers->save = FakeService::Answer::error(
        409, u"locked"_s, u"This assessment is locked school-wide by the principal."_s);
    QVERIFY(s.open());
    s.model()->setCellText(0, 0, u"45"_s);
    s.screen->saveDraft();
    QTRY_COMPARE(s.screen->busy(), MarkEntryScreen::Busy::None);
    QCOMPARE(
        s.f.toastTexts().value(0),
        (QPair<QString, QString>{u"Marks were NOT saved"_s,
                                 u"This assessment is locked school-wide by the principal."_s}));
    QCOMPARE(s.screen->errorText(), u"This assessment is locked school-wide by the principal."_s);
    QCOMPARE(s.model()->cellText(0, 0), u"45"_s);
    // A refused save must leave the sheet unsaved and Save enabled, so the teacher can try again
    // without typing the marks a second time.
    QVERIFY(s.model()->unsaved());
    QVERIFY(s.screen->saveButton()->isEnabled());
}

void TestMarkEntry::submitFailingAfterSaveIsNotLocked() {
    EnglishSheet s;
    // Only the second step fails: confirming saves first, which the default answer accepts, and
    // then submits.
    s.answers->submit = FakeService::Answer::error(500, u"storage"_s, u"Disk full"_s);
    QVERIFY(s.open());
    s.model()->setCellText(0, 0, u"45"_s);
    // The dialog deletes itself once closed.
    QPointer<SubmitConfirmation> confirm = s.screen->confirmSubmit();
    QVERIFY(confirm);
    QVERIFY(confirm->text().contains(u"Submitting locks this assessment for you; only a principal "
                                     u"can unlock it."_s));
    confirm->submitButton()->click();
    QTRY_COMPARE(s.screen->busy(), MarkEntryScreen::Busy::None);
    // The pointer turns null if the dialog has been deleted, so either a deleted or a merely
    // hidden dialog counts as closed.
    QTRY_VERIFY(!confirm || !confirm->isVisible());
    QCOMPARE(s.f.toastTexts().value(0),
             (QPair<QString, QString>{u"Saved, but not submitted"_s, u"Disk full"_s}));
    QCOMPARE(s.screen->errorText(),
             u"Marks were saved, but submitting failed: Disk full. They are not locked — try "
             u"submitting again."_s);
    // The two steps leave separate traces: the save went through, so nothing is unsaved, and the
    // submit did not, so the sheet stays open for another try.
    QVERIFY(!s.model()->unsaved());
    QVERIFY(!s.screen->locked());
}

// Columns here are entry columns, 0 to 2 for the three papers. Moving a row down adds 3 to the
// cell number: row 3, column 2 is cell 11, and Down leads to cell 14, which is row 4, column 2.
void TestMarkEntry::keyboardMoves_data() {
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("endColumn");

    // -1: the last row.
    QTest::newRow("Enter goes one row down") << 0 << 1 << int(Qt::Key_Return) << 1 << 1;
    QTest::newRow("Down goes one row down") << 3 << 2 << int(Qt::Key_Down) << 4 << 2;
    QTest::newRow("Up goes one row up") << 3 << 0 << int(Qt::Key_Up) << 2 << 0;
    // The column changes because the target is held to the last cell: with n rows the start is
    // 3n−3, Down would reach 3n, and the last cell is 3n−1.
    QTest::newRow("Down in the last row: the last cell") << -1 << 0 << int(Qt::Key_Down) << -1 << 2;
    // The same at the other end: cell 2 less 3 is −1, which is held to cell 0.
    QTest::newRow("Up in the first row: the first cell") << 0 << 2 << int(Qt::Key_Up) << 0 << 0;
}

void TestMarkEntry::keyboardMoves() {
    QFETCH(int, startRow);
    QFETCH(int, startColumn);
    QFETCH(int, key);
    QFETCH(int, endRow);
    QFETCH(int, endColumn);
    EnglishSheet s;
    QVERIFY(s.open());
    const int rows = s.model()->rowCount();
    // The roster's size is known only once the sheet is open, so the −1 placeholders are resolved
    // here and not in the table.
    if (startRow < 0)
        startRow = rows - 1;
    if (endRow < 0)
        endRow = rows - 1;
    MarkSheetView* view = s.screen->sheet();
    view->focusCell(startRow * 3 + startColumn);
    QLineEdit* editor = nullptr;
    // The editor may appear only after the event loop has run. The assignment sits inside the
    // macro so that each retry looks again and the last one found is kept.
    QTRY_VERIFY((editor = openEditor(view)) != nullptr);
    QTest::keyClicks(editor, u"5"_s);
    QTest::keyClick(editor, Qt::Key(key));
    QCOMPARE(view->currentCell(), endRow * 3 + endColumn);
    // The typed score went to the cell that was left.
    QCOMPARE(s.model()->cellText(startRow, startColumn).right(1), u"5"_s);
}

void TestMarkEntry::termChangeTakesTheFirstAssessment() {
    EnglishSheet s;
    QVERIFY(s.open(u"Mid-Term Exam"_s));
    QComboBox* term = s.screen->termChoice();
    const int current = term->currentIndex();
    // Picks a neighbouring term, so the list must hold at least two for this to be a change.
    const int other = current == 0 ? 1 : 0;
    term->setCurrentIndex(other);
    QComboBox* assessment = s.screen->assessmentChoice();
    // The other term may have no assessments at all; the screen then has its own state and there
    // is no index to compare.
    if (assessment->count() > 0)
        QCOMPARE(assessment->currentIndex(), 0);
    else
        QCOMPARE(s.screen->sheetState(), u"noAssessments"_s);
    term->setCurrentIndex(current);
    QCOMPARE(assessment->currentIndex(), 0); // not the mid-term chosen before
}

void TestMarkEntry::unsavedMarksAreNotDiscardedWithoutAsking() {
    EnglishSheet s;
    QVERIFY(s.open());
    QComboBox* assessment = s.screen->assessmentChoice();
    const int chosen = assessment->currentIndex();
    s.model()->setCellText(0, 0, u"45"_s);

    // The question does not block: setCurrentIndex() returns with the box open, which is what lets
    // the test look it up and press its buttons.
    assessment->setCurrentIndex(chosen == 0 ? 1 : 0);
    auto* ask = s.screen->findChild<QMessageBox*>(u"discardUnsaved"_s);
    QVERIFY(ask);
    QCOMPARE(ask->text().isEmpty(), false);
    // The combo box had already moved when the question was raised, so the screen has to put the
    // old choice back.
    QCOMPARE(assessment->currentIndex(), chosen); // nothing moves until the teacher says so
    ask->findChild<QPushButton*>(u"keepUnsaved"_s)->click();
    QCOMPARE(s.model()->cellText(0, 0), u"45"_s);
    QCOMPARE(assessment->currentIndex(), chosen);

    assessment->setCurrentIndex(chosen == 0 ? 1 : 0);
    // The first box may still exist as a hidden child after being answered, so the second is found
    // by visibility and not by name alone.
    ask = nullptr;
    for (QMessageBox* box : s.screen->findChildren<QMessageBox*>(u"discardUnsaved"_s))
        if (box->isVisible())
            ask = box;
    QVERIFY(ask);
    ask->findChild<QPushButton*>(u"discardMarks"_s)->click();
    // Discarding also carries out the move that was asked for; the teacher need not choose the
    // assessment again.
    QCOMPARE(assessment->currentIndex(), chosen == 0 ? 1 : 0);
    QVERIFY(!s.model()->unsaved());
    QVERIFY(!s.model()->hasEdits());
}

void TestMarkEntry::olderFetchIsDropped() {
    EnglishSheet s;
    QVERIFY(s.open(u"Mid-Term Exam"_s));
    const QString student = s.model()->students().first().id;
    const QString midTerm = s.screen->assessmentChoice()->currentData().toString();
    // Were it applied to the end-term sheet, its mark would fill the first cell.
    s.answers->marks.insert(midTerm, QJsonArray{QJsonObject{{u"id"_s, u"m1"_s},
                                                            {u"studentId"_s, student},
                                                            {u"paperCode"_s, u"P1"_s},
                                                            {u"score"_s, 11},
                                                            {u"enteredBy"_s, u"stf-001"_s},
                                                            {u"enteredAt"_s, u"x"_s}}});
    // The delay makes the answers arrive in reverse order: the mid-term fetch starts first but
    // ends about 1.5 seconds later, after the end-term sheet is already on screen.
    s.answers->marksDelay.insert(midTerm, 1500);
    s.screen->reload();                                                    // slow
    QVERIFY(chooseItem(s.screen->assessmentChoice(), u"End-Term Exam"_s)); // fast, no marks
    QVERIFY(sheetShown(*s.screen));
    // The slow answer arrives, and is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(s.f.api.requestsInFlight(), 0, 10000);
    // Checked only once no request is in flight, so the late answer has really arrived. Had it
    // been applied, the first cell would read 11, because its P1 code and student also exist on
    // this sheet.
    QCOMPARE(s.model()->entryColumns().size(), 3);
    QCOMPARE(s.model()->cellText(0, 0), QString());
}

void TestMarkEntry::fetchFailureOffersTryAgain() {
    EnglishSheet s;
    QVERIFY(s.open());
    // Stopped only after the sheet has opened, so that the reload is what fails.
    s.service->stop();
    s.screen->reload();
    QTRY_COMPARE(s.screen->sheetState(), u"loadFailed"_s);
    // Without a successful fetch the sheet stays closed to entry.
    QVERIFY(s.screen->locked());
    auto* failed = s.screen->findChild<EmptyState*>(u"loadFailed"_s);
    // The text before this ending comes from the failure itself and can vary, so only the fixed
    // ending is compared.
    QVERIFY(failed->description().endsWith(u". Nothing has been changed."_s));
    QVERIFY(s.screen->findChild<QPushButton*>(u"retryFetch"_s));
}

void TestMarkEntry::noAllocationsShowsTheEmptyState() {
    // Set up by hand because EnglishSheet::open() needs an allocation to choose and would return
    // false for this user.
    auto answers = std::make_shared<MarksAnswers>();
    auto service = marksService(answers);
    ScreenFixture f(service->baseUrl());
    QVERIFY(f.signIn(u"usr-012"_s)); // the bursar teaches nothing
    // The screen is neither shown nor waited for: the empty state must be in place as soon as the
    // constructor returns.
    MarkEntryScreen screen(f.context);
    const QStringList texts = labelTexts(&screen);
    QVERIFY(texts.contains(u"No teaching allocations"_s));
    QVERIFY(texts.contains(u"Enter scores for your teaching allocations"_s));
}

void TestMarkEntry::auditTrailListsTheServiceMarks() {
    EnglishSheet s;
    QVERIFY(s.open());
    const QString student = s.model()->students().at(1).id;
    const QString endTerm = s.screen->assessmentChoice()->currentData().toString();
    // The author id and the edit time are values the client cannot resolve, to check that the
    // trail falls back to the raw text. The mark belongs to the second student, so row 0 stays
    // without marks.
    s.answers->marks.insert(endTerm,
                            QJsonArray{QJsonObject{{u"id"_s, u"m1"_s},
                                                   {u"studentId"_s, student},
                                                   {u"paperCode"_s, u"P2"_s},
                                                   {u"score"_s, 64},
                                                   {u"enteredBy"_s, u"stf-unknown"_s},
                                                   {u"enteredAt"_s, u"2026-08-12T16:45:00Z"_s},
                                                   {u"editedAt"_s, u"not a date"_s}}});
    s.screen->reload();
    QVERIFY(sheetShown(*s.screen));
    // P2 is entry column 1, and the number 64 from the service is shown as plain text without
    // decimals.
    QCOMPARE(s.model()->cellText(1, 1), u"64"_s);
    QVERIFY(s.screen->openAuditTrail(0) == nullptr); // no marks, no trail
    AuditTrailDialog* dialog = s.screen->openAuditTrail(1);
    QVERIFY(dialog);
    const QStringList texts = labelTexts(dialog);
    QVERIFY(texts.contains(u"Mark Audit Trail — "_s + s.model()->students().at(1).name));
    QVERIFY(texts.contains(u"Paper 2"_s));
    QVERIFY(texts.contains(u"64 / 80"_s));
    // The author's id stands where a name would. The time goes through the same formatting
    // function as the client's, so the test does not fix a date format or time zone.
    QVERIFY(texts.contains(u"stf-unknown · "_s + displayDateTime(u"2026-08-12T16:45:00Z"_s)));
    // A time that cannot be parsed is shown as it was sent, not dropped.
    QVERIFY(texts.contains(u"Edited not a date"_s));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestMarkEntry)
#include "tst_markentry.moc"
