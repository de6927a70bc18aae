#include "tests/e2e/clientharness.h"

#include "client/frame/busyspinner.h"
#include "client/frame/frameheader.h"
#include "client/frame/router.h"
#include "client/widgets/card.h"
#include "core/store/stores.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;
using kitabora::testing::ClientHarness;

namespace kitabora {

class TestSignIn : public QObject {
    Q_OBJECT

private:
    static QStringList listedUsers(ClientHarness& h, const QString& schoolId)
    {
        QStringList ids;
        auto* card = h.window().gate().picker()->findChild<Card*>(u"schoolCard-"_s % schoolId);
        if (!card)
            return ids;
        for (QPushButton* b : card->findChildren<QPushButton*>(u"signInUser"_s))
            ids.append(b->property("userId").toString());
        return ids;
    }

    static QString alertText(ClientHarness& h)
    {
        auto* alert = h.window().gate().picker()->findChild<QFrame*>(u"signInAlert"_s);
        if (!alert || !alert->isVisible())
            return {};
        auto* text = alert->findChild<QLabel*>(u"signInAlertText"_s);
        QTextDocument doc;
        doc.setHtml(text->text());
        return doc.toPlainText();
    }

private Q_SLOTS:
    void firstStartShowsPickerWithPortalRules()
    {
        ClientHarness h;
        QVERIFY(h.startService());
        h.openWindow();
        QCOMPARE(h.state(), GateState::Picker);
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

    void signInReachesFrameWithData()
    {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QPushButton* principal = h.userButton(u"usr-001"_s);
        QVERIFY(principal);
        principal->click();

        // While pending: that row spins and no other sign-in can start.
        QCOMPARE(w.gate().picker()->pendingUserId(), u"usr-001"_s);
        QVERIFY(principal->findChild<BusySpinner*>()->isVisibleTo(principal));
        for (QPushButton* b : w.gate().picker()->userButtons())
            QVERIFY(!b->isEnabled());

        QTRY_COMPARE_WITH_TIMEOUT(h.state(), GateState::Frame, 10000);
        QVERIFY(w.user().dataReady());
        QCOMPARE(w.user().user()->id, u"usr-001"_s);
        QCOMPARE(h.storedActingUser(), std::optional<QString>(u"usr-001"_s));
        // The bootstrap replaced the demonstration register.
        QVERIFY(!w.stores().students.synthesiserEnabled);
        QCOMPARE(w.router().path(), u"/"_s);
    }

    void unknownStoredUserFallsBackToPicker()
    {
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

    void storedUserIsRestored()
    {
        ClientHarness h;
        QVERIFY(h.startService());
        h.storeActingUser(u"usr-012"_s);
        MainWindow& w = h.openWindow();
        QCOMPARE(h.state(), GateState::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(h.state(), GateState::Frame, 10000);
        QCOMPARE(w.user().user()->id, u"usr-012"_s);
        QCOMPARE(w.router().path(), u"/finance"_s);
    }

    void pathSurvivesSignOut_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("expected");
        QTest::newRow("principal to principal keeps the page") << u"usr-001"_s << u"/finance"_s << u"usr-001"_s << u"/finance"_s;
        QTest::newRow("principal to bursar keeps an allowed page") << u"usr-001"_s << u"/finance"_s << u"usr-012"_s << u"/finance"_s;
        QTest::newRow("principal to teacher goes home") << u"usr-001"_s << u"/finance"_s << u"usr-003"_s << u"/timetable"_s;
        QTest::newRow("student profile survives") << u"usr-001"_s << u"/students/stu-001"_s << u"usr-002"_s << u"/students/stu-001"_s;
    }

    void pathSurvivesSignOut()
    {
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

        auto* switchUser = w.gate().frame()->findChild<QToolButton*>(u"switchUser"_s);
        QVERIFY(switchUser);
        QCOMPARE(switchUser->accessibleName(), u"Switch user"_s);
        switchUser->click();
        QCOMPARE(h.state(), GateState::Picker);
        QCOMPARE(h.storedActingUser(), std::nullopt);
        QCOMPARE(w.router().path(), path);

        QVERIFY(h.signIn(second));
        QVERIFY(w.user().dataReady());
        QCOMPARE(w.router().path(), expected);
        QVERIFY(!w.router().history().contains(path) || path == expected);
    }

    void failedSignInShowsAlert()
    {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        h.stopService();
        QPushButton* principal = h.userButton(u"usr-001"_s);
        principal->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.gate().picker()->pendingUserId().isEmpty(), 10000);

        QCOMPARE(h.state(), GateState::Picker);
        QCOMPARE(alertText(h), u"Could not reach the server. The API must be running: make service."_s);
        QCOMPARE(h.storedActingUser(), std::nullopt);
        QVERIFY(!w.user().actingUserId());
        for (QPushButton* b : w.gate().picker()->userButtons())
            QVERIFY(b->isEnabled());
        // The command is set in a code font.
        auto* text = w.gate().picker()->findChild<QLabel*>(u"signInAlertText"_s);
        QVERIFY(text->text().contains(u"<code"_s));
    }

    void serverMessageIsShownAsText()
    {
        // Whatever the failure says is shown as written, never as markup.
        QTextDocument doc;
        doc.setHtml(signInAlertHtml(u"<b>Nope</b> & more"_s));
        QCOMPARE(doc.toPlainText(), u"<b>Nope</b> & more. The API must be running: make service."_s);
    }
};

} // namespace kitabora

QTEST_MAIN(kitabora::TestSignIn)
#include "tst_signin.moc"
