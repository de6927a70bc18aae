// Boarding and the school's settings end to end: the principal moves a
// boarder (and nobody else moves), signs boarders out and in, changes the
// start time and the profile, and finds all of it after both programs
// restart; switching boarding off takes it from the sidebar, and switching
// a school's parent portal on lists its parents on the picker.

#include "clientharness.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/mainframe.h"
#include "client/frame/router.h"
#include "client/frame/sidebar.h"
#include "client/screens/settings/preferencestab.h"
#include "client/screens/settings/schoolprofiletab.h"
#include "client/screens/settings/settings.h"
#include "client/screens/welfare/boarding.h"
#include "client/screens/welfare/boardingbedstab.h"
#include "client/screens/welfare/signoutdialog.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/switch.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

const QString kNhh = u"sch-nhh"_s;

// Navigates and then searches below the frame's current page for the wanted screen type. The
// result is null when the route led to some other page, so callers check it before use. The widget
// tree owns the screen, which is why a test that has navigated away calls this again instead of
// keeping an old pointer.
template <typename Screen> Screen* open(MainWindow& w, const QString& path) {
    w.router().navigate(path);
    QWidget* page = w.gate().frame()->currentScreen();
    return page ? page->findChild<Screen*>() : nullptr;
}

// Flattens the allocations to student id against "dormitory#bed", so bed 4 in a dormitory with id
// "d1" reads "d1#4". Two snapshots can then be compared in one step whatever order the allocations
// come in, and the result is a copy that later store changes don't touch.
QHash<QString, QString> bedsOf(const Stores& stores) {
    QHash<QString, QString> out;
    for (const BedAllocation& a : bedAllocations(stores, kNhh))
        out.insert(a.studentId, a.dormitoryId + u'#' + QString::number(a.bedNumber));
    return out;
}

// Trimmed, so that contains() can match the bare page name exactly.
QStringList sidebarPages(MainWindow& w) {
    QStringList out;
    for (QPushButton* b : w.gate().frame()->sidebar()->pageButtons())
        out << b->text().trimmed();
    return out;
}

} // namespace

class TestBoardingSettingsEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesSurviveARestartOfBothPrograms() {
        // Declared before the harness, so it is destroyed after it: the directory holding the
        // database outlives the service that has the file open.
        QTemporaryDir data;
        ClientHarness h;
        h.useDatabaseFile(data.filePath(u"school.sqlite"_s));
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        AppContext& context = w.context();
        const Stores& stores = context.stores;

        // A move into a dormitory with room.
        Boarding* boarding = open<Boarding>(w, u"/boarding"_s);
        QVERIFY(boarding);
        QString boy;
        QString target;
        // The isEmpty test keeps the first match while the loops run on. A match needs a male
        // boarder and a male dormitory other than his own with at least one free bed.
        for (const BedAllocation& a : bedAllocations(stores, kNhh))
            for (const DormitoryOccupancy& o : dormitoryOccupancy(stores, kNhh))
                if (boy.isEmpty() && studentById(stores, kNhh, a.studentId)->gender == u"M" &&
                    o.dormitory.gender == u"M" && o.dormitory.id != a.dormitoryId && o.free > 0) {
                    boy = a.studentId;
                    target = o.dormitory.id;
                }
        QVERIFY(!boy.isEmpty());
        // Taken before the move, because stores is a live reference and will show the new bed
        // afterwards.
        const QHash<QString, QString> before = bedsOf(stores);
        QComboBox* select = boarding->bedsTab()->startMove(boy);
        QVERIFY(select);
        select->setCurrentIndex(select->findData(target));
        // setCurrentIndex alone doesn't emit activated, which Qt keeps for a choice made by the
        // user, so the test emits it to act as the principal picking the dormitory.
        Q_EMIT select->activated(select->currentIndex());
        QVERIFY(settled(context));
        QVERIFY(toastTitles(w).contains(u"Bed reallocated"_s));
        QHash<QString, QString> moved = bedsOf(stores);
        // The '#' closes the dormitory id, so a target "d1" is not satisfied by a bed in "d10".
        QVERIFY(moved.value(boy).startsWith(target + u'#'));

        // A sign-out numbered by the service, and a return.
        SignOutDialog* dialog = boarding->openSignOut();
        // Kept now because the dialog is gone after the restart, when the reloaded record must
        // still name this student.
        const QString leaver = dialog->studentSelect()->itemData(0).toString();
        dialog->studentSelect()->setCurrentIndex(0);
        dialog->reason()->setPlainText(u"Hospital review"_s);
        dialog->signOutButton()->click();
        QVERIFY(settled(context));
        // The new record stands first in the list, and its number is 1 because the database file
        // was fresh.
        QCOMPARE(signedOutNow(stores, kNhh).first().id, u"so-new-1"_s);
        // The button's object name carries the record id. This returns a seeded sign-out, not the
        // one just made, so after the restart one must be listed and the other must not.
        boarding->findChild<QPushButton*>(u"signIn-so-001"_s)->click();
        QVERIFY(settled(context));

        // The start time and the profile.
        Settings* settings = open<Settings>(w, u"/settings"_s);
        QVERIFY(settings);
        PreferencesTab* prefs = settings->preferencesTab();
        prefs->startTime()->setText(u"06:45"_s);
        prefs->saveStartTimeButton()->click();
        settings->profileTab()->field(u"name"_s)->setText(u"Ol Kalou Hills School"_s);
        settings->profileTab()->saveButton()->click();
        QVERIFY(settled(context));
        QCOMPARE(context.school.school().name, u"Ol Kalou Hills School"_s);

        h.closeWindow();
        h.stopService();
        QVERIFY(h.startService());
        MainWindow& again = h.openWindow();
        // Nobody signs in this time: the session has to resume by itself. Reaching the frame is
        // not enough, so the wait also asks for dataReady before the stores are read.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return again.gate().state() == GateState::Frame && again.context().user.dataReady();
            },
            20000));
        const Stores& reloaded = again.context().stores;
        // The full comparison, the moved boarder included, has to come before he is removed from
        // the map below.
        QCOMPARE(bedsOf(reloaded), moved);
        QHash<QString, QString> othersBefore = before;
        // With the boarder taken out of both maps the rest must be identical. If A moves from d1#1
        // to d2#3 while B stays in d1#2, both maps come down to B in d1#2.
        othersBefore.remove(boy);
        moved.remove(boy);
        QCOMPARE(moved, othersBefore); // nobody else moved
        QCOMPARE(schoolSettings(reloaded, kNhh).expectedStartTime, u"06:45"_s);
        QCOMPARE(again.context().school.school().name, u"Ol Kalou Hills School"_s);
        QList<QString> out;
        for (const SignOutRecord& r : signedOutNow(reloaded, kNhh))
            out << r.id;
        QVERIFY(out.contains(u"so-new-1"_s));
        QVERIFY(!out.contains(u"so-001"_s));
        QCOMPARE(signedOutNow(reloaded, kNhh).first().studentId, leaver);
    }

    // Boarding off: gone from the sidebar and its route; on again: back.
    void boardingSwitchRemovesTheRoute() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        QVERIFY(sidebarPages(w).contains(u"Boarding"_s));
        Settings* settings = open<Settings>(w, u"/settings"_s);
        QVERIFY(settings);
        settings->preferencesTab()->boardingSwitch()->click();
        // Checked before settled(), so the sidebar has to drop the page at once and not after the
        // service's answer.
        QVERIFY(!sidebarPages(w).contains(u"Boarding"_s));
        QVERIFY(settled(w.context()));
        w.router().navigate(u"/boarding"_s);
        // Pins only that the route is refused, not which page is shown instead.
        QVERIFY(w.router().path() != u"/boarding"_s);

        // Fetched again, since the router has moved away from the settings page in between.
        settings = open<Settings>(w, u"/settings"_s);
        settings->preferencesTab()->boardingSwitch()->click();
        QVERIFY(settled(w.context()));
        QVERIFY(sidebarPages(w).contains(u"Boarding"_s));
        QVERIFY(open<Boarding>(w, u"/boarding"_s));
    }

    // The portal switched on for the primary school lists its parent on the
    // picker after sign-out.
    void portalOnListsTheParents() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.accountsListed());
        // The parent's absence beforehand is what gives the last check its meaning: the button can
        // then appear only through the switch.
        QVERIFY(!h.userButton(u"usr-023"_s));
        QVERIFY(h.signIn(u"usr-014"_s));
        Settings* settings = open<Settings>(w, u"/settings"_s);
        QVERIFY(settings);
        settings->preferencesTab()->portalSwitch()->click();
        QVERIFY(settled(w.context()));
        w.context().user.logout();
        QVERIFY(QTest::qWaitFor([&] { return h.state() == GateState::Picker; }, 10000));
        QVERIFY(h.accountsListed());
        // The listing may already count as done while the picker still lacks the new account, so
        // the button gets a wait of its own.
        QVERIFY(QTest::qWaitFor([&] { return h.userButton(u"usr-023"_s) != nullptr; }, 10000));
    }
};

QTEST_MAIN(TestBoardingSettingsEndToEnd)
#include "tst_boardingsettings.moc"
