// The Settings screen: its tabs, the preferences' checks, the switches that
// take effect at once, the profile that renames the school everywhere, and
// who may change what.

#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include "client/frame/changes.h"
#include "client/screens/settings/gradingeditor.h"
#include "client/screens/settings/preferencestab.h"
#include "client/screens/settings/schoolprofiletab.h"
#include "client/screens/settings/settings.h"
#include "client/screens/settings/userstab.h"
#include "client/widgets/switch.h"
#include "core/access/access.h"
#include "core/access/roles.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

// The school of the users who sign in below; expected settings are read from the stores under this
// id.
const QString kNhh = u"sch-nhh"_s;

// The kind is the last part of the write path. An empty list means that nothing was sent, and a
// body that is not a JSON object comes out as an empty object.
QList<QJsonObject> bodiesOf(const FakeService& service, const QByteArray& kind) {
    QList<QJsonObject> out;
    for (const auto& r : service.requestsTo("/api/writes/" + kind))
        out << QJsonDocument::fromJson(r.body).object();
    return out;
}

// The service stores whatever settings it is sent on top of the stored ones.
void acceptSettings(FakeService& service, const SchoolSettings& settings) {
    // The reply is fixed in advance and not merged from the request, so the caller passes the
    // complete settings it expects and does so before the save is triggered.
    service.answer(
        u"/api/writes/school-settings"_s,
        FakeService::Answer::json(QJsonObject{{u"ok"_s, true}, {u"settings"_s, toJson(settings)}}));
}

} // namespace

// Each test creates its own service and fixture, so an answer registered in one cannot reach
// another. The service is declared first and therefore destroyed last, after the screen and
// fixture that use it. Most saves are checked twice: right after the click, when the stores must
// already hold the new value, and again once the changes have settled.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabsAndTables() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Settings screen(f.context);
        QStringList tabs;
        // Qt reads a single ampersand in a tab label as a shortcut mark, so a visible one is
        // written twice. "Roles && Permissions" is turned back into "Roles & Permissions" before
        // comparing.
        for (int i = 0; i < screen.tabs()->count(); ++i)
            tabs << screen.tabs()->tabText(i).replace(u"&&"_s, u"&"_s);
        QCOMPARE(tabs, (QStringList{u"School Profile"_s, u"Grading"_s, u"Users"_s,
                                    u"Roles & Permissions"_s, u"Preferences"_s}));
        QVERIFY(labelTexts(&screen).contains(
            u"School profile, users and roles — Nyandarua Hills High School"_s));
        QVERIFY(screen.gradingEditor());
        QCOMPARE(screen.profileTab()->field(u"code"_s)->text(), u"NHH"_s);

        // Compares the complete lists, so the tab must show the school's users in the same order
        // as usersOf.
        QCOMPARE(screen.usersTab()->users(), usersOf(f.stores, kNhh));
        QAbstractItemModel* users = screen.usersTab()->table()->model();
        // Columns are addressed by position: 3 is the school, 4 the status and 5 the last
        // activity. Inserting a column before them shifts these numbers.
        QCOMPARE(users->headerData(5, Qt::Horizontal).toString(), u"Last Active"_s);
        QCOMPARE(users->index(0, 3).data().toString(), u"NHH"_s);
        QCOMPARE(users->index(0, 4).data().toString(), u"Active"_s);
        QWidget* bar = screen.usersTab()->actionsBar();
        QCOMPARE(bar->objectName(), u"usersActionsBar"_s);
        // The object name alone would not show where the bar sits; it must also lie inside the
        // users tab.
        QVERIFY(screen.usersTab()->isAncestorOf(bar));

        // Driven by the role list itself, so a new role without a card fails here, with the role's
        // name as the message.
        for (const RoleSummary& r : roleSummaries())
            QVERIFY2(screen.findChild<QWidget*>(u"roleCard-"_s + r.role), qPrintable(r.role));
    }

    // The preferences' checks, with what is sent and said when they pass.
    void preferenceChecks_data() {
        // The field column decides which line edit and save button are used, and which setting is
        // expected to change.
        QTest::addColumn<QString>("field"); // "time" or "threshold"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toastTitle");
        QTest::addColumn<QString>("toastText");
        QTest::newRow("07:15") << u"time"_s << u"07:15"_s << u"Expected start time saved"_s
                               << u"Staff lateness is now measured against 07:15."_s;
        // The last minute of the day is accepted, while 24:00 below is one step too far.
        QTest::newRow("23:59") << u"time"_s << u"23:59"_s << u"Expected start time saved"_s
                               << u"Staff lateness is now measured against 23:59."_s;
        // A missing leading zero is refused, not filled in.
        QTest::newRow("7:15") << u"time"_s << u"7:15"_s << u"Invalid time"_s
                              << u"Use 24h HH:MM, e.g. 07:15."_s;
        QTest::newRow("24:00") << u"time"_s << u"24:00"_s << u"Invalid time"_s
                               << u"Use 24h HH:MM, e.g. 07:15."_s;
        // The amount is shown with a thousands separator and keeps its fraction: 2500.5 becomes
        // 2,500.5.
        QTest::newRow("2500.5") << u"threshold"_s << u"2500.5"_s
                                << u"Exam-clearance threshold saved"_s
                                << u"Arrears of KES 2,500.5 or more now raise the flag."_s;
        // An empty field gets the same message as 0, so it does not count as switching the
        // threshold off.
        QTest::newRow("empty threshold") << u"threshold"_s << QString() << u"Invalid threshold"_s
                                         << u"Enter an amount above zero, in KES."_s;
        QTest::newRow("zero threshold") << u"threshold"_s << u"0"_s << u"Invalid threshold"_s
                                        << u"Enter an amount above zero, in KES."_s;
    }
    void preferenceChecks() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, toastTitle);
        QFETCH(QString, toastText);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Settings screen(f.context);
        PreferencesTab* prefs = screen.preferencesTab();
        const SchoolSettings before = schoolSettings(f.stores, kNhh);
        // Validity is taken from the expected title, so the title of a refused row has to begin
        // with "Invalid" and that of an accepted row must not.
        const bool valid = !toastTitle.startsWith(u"Invalid"_s);
        // Starts from the stored settings and changes one member, so the later comparison also
        // shows that the others are untouched. In a refused row this value is never compared.
        SchoolSettings expected = before;
        if (field == u"time")
            expected.expectedStartTime = typed;
        else
            expected.examClearance.thresholdKES = typed.toDouble();
        acceptSettings(*service, expected);

        QSignalSpy settled(&f.changes, &Changes::settled);
        QLineEdit* edit = field == u"time" ? prefs->startTime() : prefs->threshold();
        // setText does not send textEdited, which Qt keeps for typing by the user. The signal is
        // sent by hand so that anything listening for edits reacts as it would to real typing.
        edit->setText(typed);
        Q_EMIT edit->textEdited(typed);
        (field == u"time" ? prefs->saveStartTimeButton() : prefs->saveThresholdButton())->click();
        if (!valid) {
            QCOMPARE(f.toastTexts().last(), (QPair<QString, QString>{toastTitle, toastText}));
            QCOMPARE(schoolSettings(f.stores, kNhh), before);
            // The wait keeps the event loop running for 300 ms, giving a request sent by mistake
            // time to reach the service before the next check looks for it.
            QVERIFY(!settled.wait(300));
            QVERIFY(bodiesOf(*service, "school-settings").isEmpty());
            return;
        }
        QCOMPARE(schoolSettings(f.stores, kNhh), expected); // at once
        // From here on the service has answered. The success toast is compared only now, while the
        // stored settings were already compared before the wait.
        QVERIFY(settled.wait(10000));
        QCOMPARE(f.toastTexts().last(), (QPair<QString, QString>{toastTitle, toastText}));
        const QJsonObject body = bodiesOf(*service, "school-settings").last();
        QCOMPARE(body.keys().size(), 1); // only the member that changed
        // Compared a second time because the service's answer must leave the settings as they were
        // applied at the click.
        QCOMPARE(schoolSettings(f.stores, kNhh), expected);
    }

    // Switching the flag off keeps the threshold and disables its field;
    // switching it on again shows the same value.
    void clearanceOffKeepsTheThreshold() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Settings screen(f.context);
        PreferencesTab* prefs = screen.preferencesTab();
        // The starting state matters: were the flag already off, the first click would switch it
        // on and the checks below would be reversed.
        QVERIFY(prefs->clearanceSwitch()->isChecked());
        QCOMPARE(prefs->threshold()->text(), u"20000"_s);
        // No save button is involved. The test never waits for the service, so the checks below
        // describe the state directly after the click.
        prefs->clearanceSwitch()->click();
        QVERIFY(!schoolSettings(f.stores, kNhh).examClearance.enabled);
        QCOMPARE(schoolSettings(f.stores, kNhh).examClearance.thresholdKES, 20000.0);
        // The field and its save button are disabled together, so no new threshold can be entered
        // while the flag is off.
        QVERIFY(!prefs->threshold()->isEnabled());
        QVERIFY(!prefs->saveThresholdButton()->isEnabled());
        prefs->clearanceSwitch()->click();
        QVERIFY(prefs->threshold()->isEnabled());
        QCOMPARE(prefs->threshold()->text(), u"20000"_s);
        // Compares the flag and the amount together, to show that switching off and on again ends
        // where it began.
        QCOMPARE(schoolSettings(f.stores, kNhh).examClearance, (ExamClearance{true, 20000}));
    }

    // Toggled notification switches change nothing until saved; saved, the
    // four preferences go together.
    void notificationsWaitForSave() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Settings screen(f.context);
        PreferencesTab* prefs = screen.preferencesTab();
        const SchoolSettings before = schoolSettings(f.stores, kNhh);
        // One switch goes from off to on and the other from on to off, so both directions are
        // covered.
        prefs->notificationSwitch(u"adminDigest"_s)->click();
        prefs->notificationSwitch(u"absenceSms"_s)->click();
        // Changing the tab and refreshing the school are moments when the tab could reload from
        // the stores and lose the unsaved switches.
        screen.tabs()->setCurrentIndex(0);
        f.school.refresh();
        QCOMPARE(schoolSettings(f.stores, kNhh), before);
        QVERIFY(prefs->notificationSwitch(u"adminDigest"_s)->isChecked()); // the working copy stays

        // Built from the earlier settings with just the two toggled preferences changed; the other
        // two must come through the save as they were.
        SchoolSettings expected = before;
        expected.notifications.adminDigest = true;
        expected.notifications.absenceSms = false;
        acceptSettings(*service, expected);
        QSignalSpy settled(&f.changes, &Changes::settled);
        prefs->saveNotificationsButton()->click();
        QCOMPARE(schoolSettings(f.stores, kNhh), expected);
        QVERIFY(settled.wait(10000));
        // The two untouched preferences are in the request as well, so the whole group is sent and
        // not just the differences.
        QCOMPARE(bodiesOf(*service, "school-settings").last()[u"notifications"_s].toObject(),
                 (QJsonObject{{u"absenceSms"_s, false},
                              {u"feeReminders"_s, true},
                              {u"resultsRelease"_s, true},
                              {u"adminDigest"_s, true}}));
        QCOMPARE(f.toastTexts().last().first, u"Notification preferences saved"_s);
    }

    // Boarding off takes Boarding from the user's pages at once; a refusal
    // brings it back.
    void boardingSwitch_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void boardingSwitch() {
        QFETCH(bool, accepted);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Settings screen(f.context);
        SchoolSettings off = schoolSettings(f.stores, kNhh);
        off.boardingEnabled = false;
        // In the refused case no answer is registered, and the write then fails, which is what
        // brings about the refusal.
        if (accepted)
            acceptSettings(*service, off);
        // A copy, so that the pointer given to can() stays valid whatever happens to the fixture's
        // current user during the save.
        const AppUser principal = *f.user.user();
        // Makes sure the page is available at the start; otherwise its absence after the click
        // would prove nothing.
        QVERIFY(can(f.stores, &principal, u"nav:boarding"_s));
        QSignalSpy settled(&f.changes, &Changes::settled);
        screen.preferencesTab()->boardingSwitch()->click();
        // Holds in both cases, because the change is applied before the service has answered.
        QVERIFY(!can(f.stores, &principal, u"nav:boarding"_s));
        QVERIFY(settled.wait(10000));
        // The request is the same whether or not it is accepted, and carries the one changed
        // member alone.
        QCOMPARE(bodiesOf(*service, "school-settings").last(),
                 (QJsonObject{{u"boardingEnabled"_s, false}}));
        // Accepted, the page stays away; refused, the old setting is restored and the page
        // returns. The switch on the next line has to follow in both cases.
        QCOMPARE(can(f.stores, &principal, u"nav:boarding"_s), !accepted);
        QCOMPARE(screen.preferencesTab()->boardingSwitch()->isChecked(), !accepted);
        QCOMPARE(f.toastTexts().last().first,
                 accepted ? u"Boarding disabled"_s : u"Could not save the preference"_s);
    }

    // The profile renames the school in the header at once; a bad e-mail is
    // refused here and sends nothing.
    void profileSave() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Settings screen(f.context);
        SchoolProfileTab* profile = screen.profileTab();
        // There is no @ in this text. save() reads the field as it stands, so no edit signal is
        // needed here.
        profile->field(u"email"_s)->setText(u"office-at-school"_s);
        QVERIFY(!profile->save());
        QCOMPARE(f.toastTexts().last().first, u"Could not save the school profile"_s);
        // The refusal happens before anything is sent, which is why no answer has been registered
        // up to this point.
        QVERIFY(bodiesOf(*service, "school-profile").isEmpty());

        // Must be in place before the click below, which sends the first profile request of this
        // test.
        service->answer(u"/api/writes/school-profile"_s,
                        FakeService::Answer::json(QJsonObject{{u"ok"_s, true}}));
        profile->field(u"email"_s)->setText(u"office@olkalou.ac.ke"_s);
        // The spaces at both ends must be gone in the stored name, in the heading and in the
        // request.
        profile->field(u"name"_s)->setText(u" Ol Kalou Hills School "_s);
        QSignalSpy settled(&f.changes, &Changes::settled);
        profile->saveButton()->click();
        // Checked before any waiting, so the new name has to be applied by the click itself.
        QCOMPARE(f.school.school().name, u"Ol Kalou Hills School"_s);
        QVERIFY(labelTexts(&screen).contains(
            u"School profile, users and roles — Ol Kalou Hills School"_s));
        QVERIFY(settled.wait(10000));
        QCOMPARE(f.toastTexts().last(),
                 (QPair<QString, QString>{
                     u"Settings saved"_s,
                     u"The school profile is stored for everyone at the school."_s}));
        // The service must receive the trimmed name as well, or it would store a different one
        // from the client's.
        QCOMPARE(bodiesOf(*service, "school-profile").last()[u"name"_s].toString(),
                 u"Ol Kalou Hills School"_s);
    }

    // Who may change what: the administrator edits the profile and the
    // preferences but not the grading.
    void rightsByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("grading");
        QTest::newRow("principal") << u"usr-001"_s << true << true;
        // The two flags differ in this row alone, so it is the one that shows grading has a right
        // of its own, apart from the other settings.
        QTest::newRow("administrator") << u"usr-013"_s << true << false;
    }
    void rightsByRole() {
        QFETCH(QString, user);
        QFETCH(bool, settings);
        QFETCH(bool, grading);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(user));
        Settings screen(f.context);
        // One widget is taken from the profile and two from the preferences, since each tab has to
        // apply the right for itself.
        QCOMPARE(screen.profileTab()->saveButton()->isEnabled(), settings);
        QCOMPARE(screen.preferencesTab()->boardingSwitch()->isEnabled(), settings);
        QCOMPARE(screen.preferencesTab()->startTime()->isEnabled(), settings);
        // Found by object name, so the pointer is verified before use; a renamed button then fails
        // the test instead of crashing it.
        auto* save = screen.gradingEditor()->findChild<QPushButton*>(u"saveGradingConfig"_s);
        QVERIFY(save);
        QCOMPARE(save->isEnabled(), grading);
        // Both manage the accounts from the bar above the users table.
        QWidget* accounts =
            screen.usersTab()->actionsBar()->findChild<QWidget*>(u"accountActions"_s);
        QVERIFY(accounts);
        // isHidden tells whether the widget itself was hidden. isVisible would be false for both
        // users, because the screen is never shown in this test.
        QCOMPARE(!accounts->isHidden(), settings);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below it.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
