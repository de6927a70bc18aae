/*
 * Drives the client's sign-in from start to finish: the picker, a pending, cancelled or failed
 * attempt, the restoring of a stored user and the change from one user to another. Each test opens
 * a window through its own ClientHarness, against a service that runs, has been stopped or never
 * answers, and follows the gate through its Picker, Loading and Frame states. Beside the gate, the
 * tests watch the stored acting user, which has to be set after a sign-in and gone after a
 * sign-out or a failure. Checks made directly after a click cover what must happen at once, and
 * the waiting macros cover what depends on a reply.
 */
#include "tests/e2e/clientharness.h"
#include "tests/support/fakeservice.h"

#include "client/api/apiclient.h"
#include "client/frame/busyspinner.h"
#include "client/frame/frameheader.h"
#include "client/frame/router.h"
#include "client/widgets/alert.h"
#include "client/widgets/card.h"
#include "core/store/stores.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;
using kitabora::testing::ClientHarness;
using kitabora::testing::FakeService;

namespace kitabora {

// The helpers read the picker through object names and properties of its widgets, so renaming
// "signInUser", "switchUser", "userId" or the "schoolCard-" prefix in the client breaks these
// tests.
class TestSignIn : public QObject {
    Q_OBJECT

private:
    // Collects the user ids from the buttons on one school's card, in the order in which the
    // buttons are found there. A school without a card gives an empty list, so a caller has to
    // know that the list is filled before it calls first() or last().
    static QStringList listedUsers(ClientHarness& h, const QString& schoolId) {
        QStringList ids;
        auto* card = h.window().gate().picker()->findChild<Card*>(u"schoolCard-"_s % schoolId);
        if (!card)
            return ids;
        for (QPushButton* b : card->findChildren<QPushButton*>(u"signInUser"_s))
            ids.append(b->property("userId").toString());
        return ids;
    }

    // The alert's title and text, or nothing when it is hidden.
    static QString alertText(ClientHarness& h) {
        Alert* alert = h.picker()->alert();
        if (!alert->isVisible())
            return {};
        // Joins both parts so that one comparison covers them, as in "Could not sign in | The
        // school service at ...".
        return alert->title() + u" | "_s + alert->text();
    }

    // Drops the markup, so a test can compare the words a user reads without depending on tags or
    // styles.
    static QString plain(const QString& html) {
        QTextDocument doc;
        doc.setHtml(html);
        return doc.toPlainText();
    }

    // Needs a signed-in user, since the button is looked up in the frame. The gate must be back at
    // the picker as soon as the click returns. A failed check leaves only this helper, and the
    // calling test goes on.
    static void switchUser(ClientHarness& h) {
        auto* button = h.window().gate().frame()->findChild<QToolButton*>(u"switchUser"_s);
        QVERIFY(button);
        button->click();
        QCOMPARE(h.state(), GateState::Picker);
    }

private Q_SLOTS:
    void firstStartShowsPickerWithPortalRules() {
        ClientHarness h;
        QVERIFY(h.startService());
        h.openWindow();
        QCOMPARE(h.state(), GateState::Picker);
        QVERIFY(h.accountsListed());
        // Tells a list that came from the service from one filled out of the local stores, which
        // would satisfy accountsListed() as well.
        QVERIFY(h.picker()->listedByService());
        QVERIFY(alertText(h).isEmpty());

        const QStringList nhh = listedUsers(h, u"sch-nhh"_s);
        const QStringList mpa = listedUsers(h, u"sch-mpa"_s);
        QVERIFY(nhh.contains(u"usr-021"_s));
        QVERIFY(nhh.contains(u"usr-022"_s));
        QVERIFY(!mpa.contains(u"usr-023"_s));
        // Store order, staff before the school's parents.
        QCOMPARE(nhh.first(), u"usr-001"_s);
        QCOMPARE(mpa.first(), u"usr-014"_s);
        QCOMPARE(mpa.last(), u"usr-020"_s);
    }

    void signInReachesFrameWithData() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.accountsListed());
        QPushButton* principal = h.userButton(u"usr-001"_s);
        QVERIFY(principal);
        principal->click();

        // While pending: that row spins, no other sign-in can start, and the
        // sign-in can be cancelled.
        QCOMPARE(w.gate().picker()->pendingUserId(), u"usr-001"_s);
        QVERIFY(principal->findChild<BusySpinner*>()->isVisibleTo(principal));
        for (QPushButton* b : w.gate().picker()->userButtons())
            QVERIFY(!b->isEnabled());
        QVERIFY(h.picker()->cancelButton()->isVisibleTo(h.picker()));

        QTRY_COMPARE_WITH_TIMEOUT(h.state(), GateState::Frame, 10000);
        QVERIFY(w.user().dataReady());
        QCOMPARE(w.user().user()->id, u"usr-001"_s);
        // The user is stored for the next start by the time the frame is up, which is what
        // storedUserIsRestored() builds on.
        QCOMPARE(h.storedActingUser(), std::optional<QString>(u"usr-001"_s));
        // The bootstrap replaced the demonstration register.
        QVERIFY(!w.stores().students.synthesiserEnabled);
        QCOMPARE(w.router().path(), u"/"_s);
    }

    // A stored user that the service does not know must not lock anybody out. The gate tries to
    // load it, returns to the picker without an error or alert, and forgets the id, so that the
    // next start does not try it again.
    void unknownStoredUserFallsBackToPicker() {
        ClientHarness h;
        QVERIFY(h.startService());
        h.storeActingUser(u"usr-999"_s);
        MainWindow& w = h.openWindow();

        QCOMPARE(h.state(), GateState::Loading);
        auto* spinner = w.gate().findChild<QWidget*>(u"gateLoading"_s)->findChild<BusySpinner*>();
        QVERIFY(spinner && spinner->isVisible());
        QCOMPARE(spinner->accessibleName(), u"Loading"_s);

        QTRY_COMPARE_WITH_TIMEOUT(h.state(), GateState::Picker, 10000);
        QVERIFY(!w.user().error());
        QVERIFY(alertText(h).isEmpty());
        QCOMPARE(h.storedActingUser(), std::nullopt);
    }

    // A known stored user goes from Loading straight to the frame without a click in the picker,
    // and lands on that user's own start page, /finance for usr-012.
    void storedUserIsRestored() {
        ClientHarness h;
        QVERIFY(h.startService());
        h.storeActingUser(u"usr-012"_s);
        MainWindow& w = h.openWindow();
        QCOMPARE(h.state(), GateState::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(h.state(), GateState::Frame, 10000);
        QCOMPARE(w.user().user()->id, u"usr-012"_s);
        QCOMPARE(w.router().path(), u"/finance"_s);
    }

    void pathSurvivesSignOut_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("expected");
        // Each row reads: the first user opens the path and signs out, the second signs in and
        // must end at the expected path. In the third row /finance is not kept for usr-003, who
        // lands on /timetable instead.
        QTest::newRow("principal to principal keeps the page")
            << u"usr-001"_s << u"/finance"_s << u"usr-001"_s << u"/finance"_s;
        QTest::newRow("principal to bursar keeps an allowed page")
            << u"usr-001"_s << u"/finance"_s << u"usr-012"_s << u"/finance"_s;
        QTest::newRow("principal to teacher goes home")
            << u"usr-001"_s << u"/finance"_s << u"usr-003"_s << u"/timetable"_s;
        QTest::newRow("student profile survives")
            << u"usr-001"_s << u"/students/stu-001"_s << u"usr-002"_s << u"/students/stu-001"_s;
    }

    void pathSurvivesSignOut() {
        QFETCH(QString, first);
        QFETCH(QString, path);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(first));
        w.router().navigate(path);
        QCOMPARE(w.router().path(), path);

        // Looked up here rather than through the helper of the same name, because the button's
        // accessible name is checked too.
        auto* switchUser = w.gate().frame()->findChild<QToolButton*>(u"switchUser"_s);
        QVERIFY(switchUser);
        QCOMPARE(switchUser->accessibleName(), u"Switch user"_s);
        switchUser->click();
        QCOMPARE(h.state(), GateState::Picker);
        QCOMPARE(h.storedActingUser(), std::nullopt);
        // Signing out leaves the path alone. Whether it may stay is settled only when the next
        // user is known.
        QCOMPARE(w.router().path(), path);

        QVERIFY(h.signIn(second));
        QVERIFY(w.user().dataReady());
        QCOMPARE(w.router().path(), expected);
        // A page the second user was turned away from must not remain in the history, where going
        // back would reach it. For the row ending at /timetable, /finance must be gone; where the
        // path is kept, there is nothing to check.
        QVERIFY(!w.router().history().contains(path) || path == expected);
    }

    void failedSignInSaysWhatIsWrongAndTriesAgain() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.accountsListed());
        // Stopped only after the accounts are listed, so the list itself is sound and the sign-in
        // is the one request that fails.
        h.stopService();
        h.userButton(u"usr-001"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.gate().picker()->pendingUserId().isEmpty(), 10000);

        QCOMPARE(h.state(), GateState::Picker);
        QCOMPARE(alertText(h),
                 u"Could not sign in | The school service at "_s + h.baseUrl() +
                     u" could not be reached. Check that it is running and that this computer "
                     u"can reach it, then try again."_s);
        // The developer's command is a smaller line of its own, in a code font.
        const QString detail = h.picker()->alert()->detailHtml();
        QVERIFY(detail.contains(u"<code"_s));
        QCOMPARE(plain(detail),
                 u"For the technical team: start the school service with make service."_s);
        // A failed attempt must leave no trace: nothing is stored for the next start, no acting
        // user is set, and all accounts can be chosen again.
        QCOMPARE(h.storedActingUser(), std::nullopt);
        QVERIFY(!w.user().actingUserId());
        for (QPushButton* b : w.gate().picker()->userButtons())
            QVERIFY(b->isEnabled());

        // Once the service is back, "Try again" signs the same account in.
        QPushButton* again = h.picker()->alert()->actionButton();
        QVERIFY(again->isVisibleTo(h.picker()));
        QCOMPARE(again->text(), u"Try again"_s);
        // The window still uses the address it was opened with, so the restarted service has to
        // answer there for the retry to succeed.
        QVERIFY(h.startService());
        again->click();
        QTRY_COMPARE_WITH_TIMEOUT(h.state(), GateState::Frame, 10000);
        QCOMPARE(w.user().user()->id, u"usr-001"_s);
    }

    // Whoever signed out last, the picker offers every account of every
    // school, from the service; a parent's own bootstrap no longer decides.
    void everyAccountAfterSignOut_data() {
        QTest::addColumn<QString>("userId");
        // usr-021 belongs to sch-nhh and usr-014 to sch-mpa, so the full list is checked after a
        // sign-out from either school.
        QTest::newRow("parent") << u"usr-021"_s;
        QTest::newRow("principal of the other school") << u"usr-014"_s;
    }
    void everyAccountAfterSignOut() {
        QFETCH(QString, userId);
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(userId));
        QCOMPARE(w.user().user()->id, userId);
        switchUser(h);
        QVERIFY(h.accountsListed());
        QVERIFY(h.picker()->listedByService());
        QVERIFY(alertText(h).isEmpty());
        QVERIFY(listedUsers(h, u"sch-nhh"_s).contains(u"usr-001"_s));
        QVERIFY(listedUsers(h, u"sch-nhh"_s).contains(u"usr-021"_s));
        QCOMPARE(listedUsers(h, u"sch-mpa"_s).first(), u"usr-014"_s);
        QVERIFY(!listedUsers(h, u"sch-mpa"_s).contains(u"usr-023"_s));
        // And any of them signs in.
        QVERIFY(h.signIn(u"usr-015"_s));
        QCOMPARE(w.user().user()->schoolId, u"sch-mpa"_s);
    }

    void unreachableServiceListsWhatTheStoresHold() {
        ClientHarness h;
        // Started and stopped again before the window opens, so that nothing answers at the
        // harness's address when the picker first asks for the accounts.
        QVERIFY(h.startService());
        h.stopService();
        MainWindow& w = h.openWindow();
        QVERIFY(h.accountsListed());
        QVERIFY(!h.picker()->listedByService());
        // The demonstration directory, with the hint of what is wrong.
        QCOMPARE(listedUsers(h, u"sch-nhh"_s).first(), u"usr-001"_s);
        QVERIFY(!listedUsers(h, u"sch-mpa"_s).isEmpty());
        QVERIFY(
            alertText(h).startsWith(u"Cannot reach the school service | The school service at "_s +
                                    h.baseUrl() + u" could not be reached"_s));
        QVERIFY(plain(h.picker()->alert()->detailHtml()).contains(u"make service"_s));

        QVERIFY(h.startService());
        // The spy is set up before the click, so the signal cannot be missed. The picker already
        // counts as listed from the stores, which makes accountsListed() no proof that the second
        // request has finished.
        QSignalSpy loaded(h.picker(), &SignInPicker::accountsLoaded);
        h.picker()->alert()->actionButton()->click();
        QVERIFY(loaded.wait(10000));
        QVERIFY(h.picker()->listedByService());
        QVERIFY(alertText(h).isEmpty());
        QVERIFY(h.signIn(u"usr-012"_s));
        QCOMPARE(w.router().path(), u"/finance"_s);
    }

    // A service that takes the connection and never answers: the sign-in can
    // be cancelled, and left alone it fails after the time limit.
    void silentServiceNeitherHangsNorTraps() {
        FakeService silent;
        silent.setFallback(FakeService::Answer::never());
        ClientHarness h;
        MainWindow& w = h.openWindow(silent.baseUrl());
        // Without the short limit, both the listing and the sign-in that is left alone would run
        // for the client's usual request time.
        w.api().setRequestTimeLimit(std::chrono::milliseconds(400));
        h.picker()->rebuild(); // asked again, now with the short limit
        QVERIFY(h.accountsListed());
        QVERIFY(alertText(h).startsWith(u"Cannot reach the school service"_s));

        QPushButton* principal = h.userButton(u"usr-001"_s);
        principal->click();
        QCOMPARE(h.picker()->pendingUserId(), u"usr-001"_s);
        QVERIFY(!principal->isEnabled());
        QPushButton* cancel = h.picker()->cancelButton();
        QVERIFY(cancel->isVisibleTo(h.picker()));
        QVERIFY(cancel->isEnabled());
        // Cancelling takes effect within the click and is not treated as a failure: no error is
        // set, nothing is stored, and the buttons are free again.
        cancel->click();
        QVERIFY(h.picker()->pendingUserId().isEmpty());
        QVERIFY(!cancel->isVisibleTo(h.picker()));
        QVERIFY(!w.user().error());
        QVERIFY(!w.user().actingUserId());
        QCOMPARE(h.storedActingUser(), std::nullopt);
        for (QPushButton* b : h.picker()->userButtons())
            QVERIFY(b->isEnabled());

        // This attempt is left to run into the 400 ms limit. The 10000 ms are only the longest the
        // test will wait, and the alert then has to name the silent service's address.
        h.userButton(u"usr-002"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(h.picker()->pendingUserId().isEmpty(), 10000);
        QVERIFY(alertText(h).startsWith(u"Could not sign in | The school service at "_s +
                                        silent.baseUrl()));
        QCOMPARE(h.state(), GateState::Picker);
    }
};

} // namespace kitabora

// Supplies main() with the application object the widgets need. The .moc file is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(kitabora::TestSignIn)
#include "tst_signin.moc"
