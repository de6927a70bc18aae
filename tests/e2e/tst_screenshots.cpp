/*
 * Opens the client's windows and dialogs against a running, stopped or silent service, brings them
 * into a chosen state, measures their labels and tables, and grabs pictures of them. The tests
 * share no state: each one, and each row of framesOfRoles, builds its own ClientHarness and
 * window. The usual path is to start the service, open and resize the window, sign in, navigate,
 * let the layout settle, check the widths and save. That order matters, because the screens live
 * in the frame that a sign-in brings up, and widths read too early still belong to the previous
 * layout.
 */
#include "tests/e2e/clientharness.h"
#include "tests/support/fakeservice.h"

#include "client/api/apiclient.h"
#include "client/frame/frameheader.h"
#include "client/frame/router.h"
#include "client/screens/academics/assessments.h"
#include "client/screens/finance/arrearstab.h"
#include "client/screens/finance/finance.h"
#include "client/screens/finance/invoicedialog.h"
#include "client/screens/finance/invoicestab.h"
#include "client/screens/finance/recordpaymentdialog.h"
#include "client/screens/finance/studentfinancedialog.h"
#include "client/screens/marks/markdialogs.h"
#include "client/screens/marks/markentryscreen.h"
#include "client/screens/marks/marksheetmodel.h"
#include "client/screens/welfare/conduct.h"
#include "client/screens/welfare/conductlogdialog.h"
#include "client/screens/welfare/conductstudentdialog.h"
#include "client/screens/welfare/conducttrendstab.h"
#include "client/screens/welfare/studentconductpanel.h"
#include "client/widgets/alert.h"
#include "client/widgets/switch.h"
#include "core/academics/marks.h"
#include "core/access/users.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;
using kitabora::testing::ClientHarness;

namespace kitabora {

// Renders the sign-in picker and the frame with its screens at the shell's
// window size and at its minimum size, and checks that no text is cut and
// that every table shows all its columns without scrolling sideways. With
// KITABORA_SCREENSHOTS set to a folder, the pictures are saved there
// (docs/screenshots is made this way).
class TestScreenshots : public QObject {
    Q_OBJECT

private:
    // Compares the pixel width of a label's text with the width of its contents rectangle. Empty
    // labels and those that wrap or hold rich text or a picture are passed over, because the
    // advance of one plain line does not tell how much room they need. The first label that fails
    // ends the walk, and QVERIFY2 returns from this helper only: the test is marked as failed, but
    // its caller runs on.
    static void checkNothingClipped(QWidget* root) {
        for (QLabel* label : root->findChildren<QLabel*>()) {
            // isVisibleTo(root) asks whether the label would show if root were shown, so labels on
            // a tab page that is not in front are left out.
            if (!label->isVisibleTo(root) || label->text().isEmpty() || label->wordWrap() ||
                label->textFormat() == Qt::RichText || !label->pixmap().isNull())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            const int room = label->contentsRect().width();
            // One pixel of tolerance is allowed: a text of 120 px passes with 119 px of room and
            // fails with 118.
            QVERIFY2(needed <= room + 1,
                     qPrintable(
                         u"\"%1\" needs %2 px, has %3"_s.arg(label->text()).arg(needed).arg(room)));
        }
    }

    // Every record table on show fits its columns into its width.
    static void checkTablesFit(QWidget* root) {
        for (QTableView* table : root->findChildren<QTableView*>()) {
            // A tab page behind the front one may not have been laid out at its final width, so
            // only tables on show are measured.
            if (!table->isVisibleTo(root) || !table->model())
                continue;
            QHeaderView* header = table->horizontalHeader();
            // The header counts hidden columns too, but their section size is 0, so they add
            // nothing. Columns of 200, 300 and 0 px come to 500 and fit a viewport of 520.
            int width = 0;
            for (int c = 0; c < header->count(); ++c)
                width += header->sectionSize(c);
            // The viewport excludes the row header, the table's frame and a vertical scroll bar
            // that takes up space. A table can therefore fail here once it has enough rows to
            // scroll, although its columns have not changed.
            QVERIFY2(width <= table->viewport()->width(),
                     qPrintable(u"%1: columns need %2 px, have %3"_s.arg(table->objectName())
                                    .arg(width)
                                    .arg(table->viewport()->width())));
            // Checked apart from the sum, since a scroll bar can be on show even when the columns
            // fit, for instance under a policy that keeps it on.
            QVERIFY2(!table->horizontalScrollBar()->isVisible(), qPrintable(table->objectName()));
        }
    }

    // Lets posted layout and paint work finish before a picture is taken.
    static void settle() {
        // Handling one event can post the next, as when a resize asks for a layout and the layout
        // asks for a repaint, so a single round may stop halfway. The fixed count also means that
        // a widget which keeps posting events cannot hold the test here.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Grabs the window whether or not a folder is set, so a plain test run still renders it and
    // only the file is left out. Callers that measure text first call settle() themselves, because
    // the call in here comes after their checks.
    static void save(QWidget& window, const QString& name) {
        const QString folder = qEnvironmentVariable("KITABORA_SCREENSHOTS");
        settle();
        const QPixmap picture = window.grab();
        QVERIFY(!picture.isNull());
        if (folder.isEmpty())
            return;
        // mkpath creates missing parent folders and also succeeds when the folder is already
        // there. The picture format follows from the suffix of the name, and a file of the same
        // name is replaced.
        QDir().mkpath(folder);
        QVERIFY(picture.save(QDir(folder).filePath(name)));
    }

private Q_SLOTS:
    // Takes one window through the picker at both sizes and then through the principal's frame in
    // light and dark. The steps build on each other: the dark picture needs the signed-in frame,
    // since the switch sits in its header.
    void pickerAndFrame() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        w.resize(1440, 900);
        QCOMPARE(h.state(), GateState::Picker);
        QVERIFY(h.accountsListed());
        settle();
        checkNothingClipped(&w);
        save(w, u"signin-picker.png"_s);
        w.resize(1024, 640);
        settle();
        checkNothingClipped(&w);
        save(w, u"signin-picker-minimum.png"_s);
        // Back to the full size before signing in, so that the frame pictures are not taken at
        // 1024 by 640.
        w.resize(1440, 900);

        QVERIFY(h.signIn(u"usr-001"_s));
        settle();
        checkNothingClipped(&w);
        save(w, u"frame-principal-light.png"_s);

        w.gate().frame()->header()->darkSwitch()->click();
        // Read straight after the click, before events are processed, so the switch has to change
        // the palette within the click itself.
        QVERIFY(w.darkPalette());
        settle();
        checkNothingClipped(&w);
        save(w, u"frame-principal-dark.png"_s);
    }

    // The picker when the service cannot be reached, after a failed sign-in,
    // and while a sign-in waits on a service that does not answer.
    void pickerAlerts() {
        ClientHarness h;
        QVERIFY(h.startService());
        // Stopped before the window opens, so the very first request for the accounts fails.
        // accountsListed() still has to hold, because the picker then lists what the local stores
        // contain.
        h.stopService();
        MainWindow& w = h.openWindow();
        w.resize(1440, 900);
        QVERIFY(h.accountsListed());
        QVERIFY(h.picker()->alert()->isVisible());
        checkNothingClipped(&w);
        save(w, u"signin-unreachable.png"_s);

        // The unreachable alert is already on show here, so waiting for an alert would prove
        // nothing. The test waits until no user is pending and then tells the new alert from the
        // old one by its title.
        h.userButton(u"usr-001"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(h.picker()->pendingUserId().isEmpty(), 10000);
        QCOMPARE(h.picker()->alert()->title(), u"Could not sign in"_s);
        checkNothingClipped(&w);
        save(w, u"signin-failed.png"_s);
    }

    void pickerPending() {
        // Declared before the harness, so it is destroyed after it and the window never outlives
        // the service it talks to.
        testing::FakeService silent;
        silent.setFallback(testing::FakeService::Answer::never());
        ClientHarness h;
        MainWindow& w = h.openWindow(silent.baseUrl());
        w.resize(1024, 640);
        // With a service that never answers, listing the accounts can end only by running out of
        // time. The short limit makes that take 300 ms, and rebuild() sends the request again
        // under it.
        w.api().setRequestTimeLimit(std::chrono::milliseconds(300));
        h.picker()->rebuild();
        QVERIFY(h.accountsListed());
        w.api().setRequestTimeLimit(
            kRequestTimeLimit); // the sign-in stays pending while the picture is taken
        h.userButton(u"usr-003"_s)->click();
        QVERIFY(h.picker()->cancelButton()->isVisible());
        checkNothingClipped(&w);
        save(w, u"signin-pending-minimum.png"_s);
        // Ends the waiting sign-in at once, so the test does not close its window with a request
        // still under way.
        h.picker()->cancelButton()->click();
    }

    // Each role's own frame, and the screens inside it, read cleanly too,
    // at the shell's size and at its minimum size.
    void framesOfRoles_data() {
        // A row names the user to sign in, the path to open, the window size, the tab to bring
        // forward and the picture's file name. Tab 0 means the screen is left as it opens. File
        // names must differ between rows, or a later row overwrites an earlier picture.
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("file");
        const QSize full(1440, 900);
        const QSize minimum(1024, 640);
        QTest::newRow("principal on staff")
            << u"usr-001"_s << u"/staff"_s << full << 0 << u"frame-staff.png"_s;
        QTest::newRow("staff at the minimum size")
            << u"usr-001"_s << u"/staff"_s << minimum << 0 << u"frame-staff-minimum.png"_s;
        QTest::newRow("leave requests at the minimum size")
            << u"usr-001"_s << u"/staff"_s << minimum << 1 << u"frame-staff-leave-minimum.png"_s;
        QTest::newRow("administrator on schools")
            << u"usr-013"_s << u"/schools"_s << full << 0 << u"frame-schools-admin.png"_s;
        QTest::newRow("schools at the minimum size")
            << u"usr-013"_s << u"/schools"_s << minimum << 0 << u"frame-schools-minimum.png"_s;
        QTest::newRow("terms") << u"usr-013"_s << u"/schools"_s << full << 1
                               << u"frame-schools-terms.png"_s;
        QTest::newRow("departments")
            << u"usr-013"_s << u"/schools"_s << full << 2 << u"frame-schools-departments.png"_s;
        QTest::newRow("departments at the minimum size")
            << u"usr-013"_s << u"/schools"_s << minimum << 2
            << u"frame-schools-departments-minimum.png"_s;
        QTest::newRow("classes and streams at the minimum size")
            << u"usr-013"_s << u"/schools"_s << minimum << 3
            << u"frame-schools-classes-minimum.png"_s;
        QTest::newRow("attendance registers")
            << u"usr-001"_s << u"/attendance"_s << full << 0 << u"frame-attendance.png"_s;
        QTest::newRow("attendance at the minimum size")
            << u"usr-001"_s << u"/attendance"_s << minimum << 0
            << u"frame-attendance-minimum.png"_s;
        QTest::newRow("attendance student records")
            << u"usr-001"_s << u"/attendance"_s << full << 1 << u"frame-attendance-records.png"_s;
        QTest::newRow("attendance staff")
            << u"usr-001"_s << u"/attendance"_s << full << 2 << u"frame-attendance-staff.png"_s;
        QTest::newRow("attendance absences at the minimum size")
            << u"usr-001"_s << u"/attendance"_s << minimum << 3
            << u"frame-attendance-absences-minimum.png"_s;
        QTest::newRow("class teacher at home")
            << u"usr-004"_s << u"/"_s << full << 0 << u"frame-teacher.png"_s;
        QTest::newRow("conduct register")
            << u"usr-001"_s << u"/conduct"_s << full << 0 << u"conduct-register.png"_s;
        QTest::newRow("conduct register at the minimum size")
            << u"usr-001"_s << u"/conduct"_s << minimum << 0 << u"conduct-register-minimum.png"_s;
        QTest::newRow("conduct trends")
            << u"usr-001"_s << u"/conduct"_s << full << 1 << u"conduct-trends.png"_s;
        QTest::newRow("conduct trends at the minimum size")
            << u"usr-001"_s << u"/conduct"_s << minimum << 1 << u"conduct-trends-minimum.png"_s;
        QTest::newRow("conduct notifications")
            << u"usr-001"_s << u"/conduct"_s << full << 2 << u"conduct-notifications.png"_s;
        QTest::newRow("class teacher on conduct")
            << u"usr-004"_s << u"/conduct"_s << full << 0 << u"conduct-teacher.png"_s;
        const char* boardingTabs[] = {"dormitories", "beds", "signouts", "fees"};
        // t is both the tab's index and the place of its name in the list, so the names must stand
        // in the order of the screen's tabs: t = 2 opens the third tab and saves
        // boarding-signouts.png. The bound is written by hand and has to change together with the
        // list.
        for (int t = 0; t < 4; ++t) {
            QTest::addRow("boarding %s", boardingTabs[t])
                << u"usr-001"_s << u"/boarding"_s << full << t
                << u"boarding-%1.png"_s.arg(QLatin1StringView(boardingTabs[t]));
            QTest::addRow("boarding %s at the minimum size", boardingTabs[t])
                << u"usr-001"_s << u"/boarding"_s << minimum << t
                << u"boarding-%1-minimum.png"_s.arg(QLatin1StringView(boardingTabs[t]));
        }
        const char* settingsTabs[] = {"profile", "grading", "users", "roles", "preferences"};
        // The two sizes use different accounts: usr-001 at the full size and usr-013 at the
        // minimum. Both must therefore be offered all five tabs in this order, or an index would
        // bring up another tab than the file name says.
        for (int t = 0; t < 5; ++t) {
            QTest::addRow("settings %s", settingsTabs[t])
                << u"usr-001"_s << u"/settings"_s << full << t
                << u"settings-%1.png"_s.arg(QLatin1StringView(settingsTabs[t]));
            QTest::addRow("settings %s at the minimum size", settingsTabs[t])
                << u"usr-013"_s << u"/settings"_s << minimum << t
                << u"settings-%1-minimum.png"_s.arg(QLatin1StringView(settingsTabs[t]));
        }
        QTest::newRow("bursar at home")
            << u"usr-012"_s << u"/"_s << QSize(1280, 900) << 0 << u"frame-bursar.png"_s;
        QTest::newRow("bursar on communication")
            << u"usr-012"_s << u"/communication"_s << full << 0 << u"frame-communication.png"_s;
        QTest::newRow("SMS") << u"usr-012"_s << u"/communication"_s << full << 1
                             << u"frame-communication-sms.png"_s;
        QTest::newRow("SMS at the minimum size") << u"usr-012"_s << u"/communication"_s << minimum
                                                 << 1 << u"frame-communication-sms-minimum.png"_s;
        QTest::newRow("message log")
            << u"usr-001"_s << u"/communication"_s << full << 2 << u"frame-communication-log.png"_s;
        QTest::newRow("teacher on announcements at the minimum size")
            << u"usr-003"_s << u"/announcements"_s << minimum << 0
            << u"frame-announcements-minimum.png"_s;
        const char* financeTabs[] = {"arrears",  "mpesa",    "invoices",    "fee-structures",
                                     "payments", "expenses", "scholarships"};
        // Seven names at two sizes give fourteen rows. With t = 3 they are
        // frame-finance-fee-structures.png and frame-finance-fee-structures-minimum.png.
        for (int t = 0; t < 7; ++t) {
            QTest::addRow("finance %s", financeTabs[t])
                << u"usr-012"_s << u"/finance"_s << full << t
                << u"frame-finance-%1.png"_s.arg(QLatin1StringView(financeTabs[t]));
            QTest::addRow("finance %s at the minimum size", financeTabs[t])
                << u"usr-012"_s << u"/finance"_s << minimum << t
                << u"frame-finance-%1-minimum.png"_s.arg(QLatin1StringView(financeTabs[t]));
        }
    }
    // Runs once for each row, with a fresh service and window, so nothing that one row opens or
    // changes reaches the next.
    void framesOfRoles() {
        QFETCH(QString, userId);
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(int, tab);
        QFETCH(QString, file);
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        w.resize(size);
        QVERIFY(h.signIn(userId));
        w.router().navigate(path);
        if (tab > 0) {
            // Takes the first tab widget found inside the current screen, so a row with a tab
            // above 0 needs a screen that has one. The search starts at the screen rather than the
            // window, which keeps tab widgets elsewhere out of it.
            auto* tabs = w.gate().frame()->currentScreen()->findChild<QTabWidget*>();
            QVERIFY(tabs);
            tabs->setCurrentIndex(tab);
        }
        settle();
        checkNothingClipped(&w);
        checkTablesFit(&w);
        save(w, file);
    }

    // A student's conduct in its dialog, as a class teacher sees it.
    void conductStudentDialog() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        w.resize(1440, 900);
        QVERIFY(h.signIn(u"usr-004"_s));
        w.router().navigate(u"/conduct"_s);
        auto* screen = w.gate().frame()->currentScreen()->findChild<Conduct*>();
        QVERIFY(screen);
        // The student of the stream with the most incidents on record.
        const QList<ConductStudentCount> top = screen->trendsTab()->topStudents();
        QVERIFY(!top.isEmpty());
        // Opened through the screen's own method, with a student taken from its trends, so the
        // test names no student and follows the data. The emptiness check has to come first,
        // because first() needs a non-empty list.
        ConductStudentDialog* dialog = screen->openStudent(top.first().studentId);
        QVERIFY(dialog);
        settle();
        checkNothingClipped(dialog);
        save(*dialog, u"conduct-student.png"_s);
        dialog->panel()->openLogDialog();
        // The log dialog is looked up below the student dialog, so it must be a descendant of it.
        // openLogDialog() also has to return while the dialog is open, or the lines after it could
        // not picture it.
        auto* log = dialog->findChild<ConductLogDialog*>();
        QVERIFY(log);
        settle();
        checkNothingClipped(log);
        save(*log, u"conduct-log-dialog.png"_s);
    }

    // Mark entry as a teacher sees it: a three-paper sheet with a few invalid
    // scores, the same sheet once submitted, a student's audit trail; then the
    // principal's Assessments screen.
    void markEntryAndAssessments() {
        // A teacher's open end-term sheet of a subject with three papers.
        const Stores seeded = Stores::demonstration();
        const QString school = u"sch-nhh"_s;
        const QString term = *currentTermId(seeded, school);
        QString userId, allocationLabel, assessmentName;
        for (const AppUser& u : seeded.users.users) {
            // An empty userId means that nothing has been chosen yet. Once it is set, the outer
            // loop skips the remaining users and the innermost condition refuses further matches,
            // so the first match stays and the three strings belong together.
            if (!userId.isEmpty() || u.schoolId != school || u.role != u"teacher" || !u.staffId)
                continue;
            for (const TeachingAllocation& a : allocationsOfStaff(seeded, school, *u.staffId))
                for (const Assessment& as : formalAssessments(seeded, school, term))
                    if (userId.isEmpty() && as.type == u"endterm" &&
                        papersFor(seeded, school, a.subjectId, as).size() == 3 &&
                        !isMarkEntryLocked(seeded, school, as.id, a.subjectId, a.streamId)) {
                        userId = u.id;
                        // Has to equal the text in the allocation box to the letter, because
                        // findText() looks for an exact match and gives -1 when there is none,
                        // which would leave the box without a choice.
                        allocationLabel = subjectById(seeded, a.subjectId)->name + u" — "_s +
                                          streamById(seeded, a.streamId)->name;
                        assessmentName = as.name;
                    }
        }
        QVERIFY(!userId.isEmpty());

        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        w.resize(1440, 900);
        QVERIFY(h.signIn(userId));
        w.router().navigate(u"/marks"_s);
        auto* screen = w.gate().frame()->findChild<MarkEntryScreen*>();
        QVERIFY(screen);
        QComboBox* allocation = screen->allocationChoice();
        allocation->setCurrentIndex(allocation->findText(allocationLabel));
        QComboBox* assessment = screen->assessmentChoice();
        // The box shows more after the name, so only the start is compared. The opening bracket is
        // part of the comparison so that a name which merely begins another does not match: "Term
        // 1 (" is not the start of "Term 10 (".
        for (int i = 0; i < assessment->count(); ++i)
            if (assessment->itemText(i).startsWith(assessmentName + u" ("_s))
                assessment->setCurrentIndex(i);
        // Choosing the sheet starts work that ends later. Typing begins only when the sheet is on
        // show and no fetch is under way, so that the scores go into the sheet that is then
        // pictured.
        QTRY_COMPARE_WITH_TIMEOUT(screen->sheetState(), u"sheet"_s, 20000);
        QTRY_VERIFY(!screen->fetching());
        MarkSheetModel* model = screen->model();
        // The first number is the row and the second the paper, counted from 0. Three of these six
        // entries, 61, abc and 52, are replaced before the sheet is submitted, while 45, 30 and 72
        // stay as typed.
        model->setCellText(0, 0, u"45"_s);
        model->setCellText(0, 2, u"30"_s);
        model->setCellText(1, 0, u"61"_s);
        model->setCellText(1, 1, u"72"_s);
        model->setCellText(2, 2, u"abc"_s);
        model->setCellText(3, 2, u"52"_s);
        settle();
        checkNothingClipped(&w);
        save(w, u"markentry-sheet.png"_s);
        w.resize(1024, 640);
        settle();
        checkNothingClipped(&w);
        save(w, u"markentry-sheet-minimum.png"_s);
        w.resize(1440, 900);

        // Puts 58 for 61, 33 for abc and 25 for 52. This comes before confirmSubmit(), which has
        // to return a dialog for the test to go on.
        model->setCellText(1, 0, u"58"_s);
        model->setCellText(2, 2, u"33"_s);
        model->setCellText(3, 2, u"25"_s);
        SubmitConfirmation* confirm = screen->confirmSubmit();
        QVERIFY(confirm);
        settle();
        save(*confirm, u"markentry-confirm.png"_s);
        confirm->submitButton()->click();
        // All four conditions must hold at the same moment. A sheet that is locked while a fetch
        // or another request is still running could change again between the check and the
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(screen->locked() && !screen->fetching() &&
                                     screen->busy() == MarkEntryScreen::Busy::None &&
                                     w.context().api.requestsInFlight() == 0,
                                 20000);
        settle();
        checkNothingClipped(&w);
        save(w, u"markentry-submitted.png"_s);
        w.resize(1024, 640);
        settle();
        save(w, u"markentry-submitted-minimum.png"_s);
        w.resize(1440, 900);

        // Row 0 is one of the rows that had scores typed into it above, so there is mark entry
        // behind the trail that opens.
        AuditTrailDialog* audit = screen->openAuditTrail(0);
        QVERIFY(audit);
        settle();
        checkNothingClipped(audit);
        save(*audit, u"markentry-audit.png"_s);
        audit->close();

        // The user is changed by closing the window and storing another acting user, which the
        // next window restores without the picker. From here on w refers to the closed window and
        // must not be used; p takes its place.
        h.closeWindow();
        h.storeActingUser(u"usr-001"_s);
        MainWindow& p = h.openWindow();
        p.resize(1440, 900);
        // Restoring the stored user takes a while, and the router and the frame are used only once
        // the gate has reached the frame.
        QTRY_COMPARE_WITH_TIMEOUT(h.state(), GateState::Frame, 20000);
        p.router().navigate(u"/assessments"_s);
        auto* assessments = p.gate().frame()->findChild<Assessments*>();
        QVERIFY(assessments);
        settle();
        checkNothingClipped(&p);
        checkTablesFit(&p);
        save(p, u"assessments.png"_s);
        p.resize(1024, 640);
        settle();
        checkNothingClipped(&p);
        save(p, u"assessments-minimum.png"_s);
    }

    // The Finance dialogs: a receipt being entered, an invoice, a student's account.
    void financeDialogs() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        w.resize(1440, 900);
        QVERIFY(h.signIn(u"usr-012"_s));
        w.router().navigate(u"/finance"_s);
        auto* finance = w.gate().frame()->findChild<Finance*>();
        QVERIFY(finance);
        RecordPaymentDialog* payment = finance->recordPaymentDialog();
        // open() shows the dialog and returns at once, where exec() would wait for it to close and
        // the fields below could not be filled in.
        payment->open();
        payment->invoiceChoice()->setCurrentIndex(0);
        payment->amountField()->setText(u"5000"_s);
        settle();
        save(*payment, u"dialog-record-payment.png"_s);
        // Leaves the dialog without accepting the entry, so that it is out of the way before the
        // next one opens.
        payment->reject();

        auto* invoices = finance->findChild<InvoicesTab*>();
        // at(1) takes the second invoice on show, so the list must hold at least two. The dialog
        // exists only after this call, which is why it is looked up afterwards.
        invoices->openInvoice(invoices->visibleInvoices().at(1));
        auto* invoice = finance->findChild<InvoiceDialog*>();
        QVERIFY(invoice);
        settle();
        save(*invoice, u"dialog-invoice.png"_s);
        invoice->close();

        auto* arrears = finance->findChild<ArrearsTab*>();
        // Needs at least one student in arrears, since first() may not be called on an empty list.
        arrears->openStudent(arrears->visibleLines().first());
        auto* student = finance->findChild<StudentFinanceDialog*>();
        QVERIFY(student);
        // Given a size of its own, so the picture does not depend on the size at which the dialog
        // opens.
        student->resize(760, 820);
        settle();
        save(*student, u"dialog-student-account.png"_s);
        student->close();
    }
};

} // namespace kitabora

// Creates the application object that widgets need and runs the private slots, a slot with a
// matching _data slot once for each row.
QTEST_MAIN(kitabora::TestScreenshots)
#include "tst_screenshots.moc"
