/*
 * Tests moving between pages. Most tests drive a bare Router, with guardRedirect over the
 * demonstration stores as its guard where rights matter; the last one looks at the sidebar of a
 * signed-in window. The guard looks up the user and the settings on every call, so a change in the
 * stores counts from the next navigation or recheck. One test also holds the navigation table and
 * the route table to each other.
 */
#include "client/frame/router.h"
#include "client/frame/routes.h"
#include "client/frame/sidebar.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "tests/e2e/clientharness.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace kitabora {

class TestRouter : public QObject {
    Q_OBJECT

private:
    // A router guarded for one demonstration user, as the frame guards it.
    static void guardFor(Router& router, const Stores& stores, const QString& userId) {
        // The stores are captured by reference and read at each call, so they must outlive the
        // router's use of the guard; the tests declare Stores before Router for this order. The id
        // is copied, and the user is looked up afresh each time.
        router.setGuard([&stores, userId](const QString& path) {
            return guardRedirect(stores, userById(stores, userId), path);
        });
        // Applies the new guard to the path the router already stands on, so a test starts from a
        // path this user may open.
        router.recheck();
    }

private Q_SLOTS:
    void guards_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("boarding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("landed");
        // A refused user lands on a home of their own: here the teacher on /timetable, below the
        // bursar on /finance and the parent on /my-children.
        QTest::newRow("teacher typing finance lands on timetable")
            << u"usr-003"_s << true << u"/finance"_s << u"/timetable"_s;
        QTest::newRow("unknown path sends principal home")
            << u"usr-001"_s << true << u"/nothing"_s << u"/"_s;
        QTest::newRow("unknown path sends bursar home")
            << u"usr-012"_s << true << u"/nothing"_s << u"/finance"_s;
        // Paths are compared exactly. "/finance/" and "/financeX" are both unknown, although the
        // principal may open /finance.
        QTest::newRow("trailing slash is another path")
            << u"usr-001"_s << true << u"/finance/"_s << u"/"_s;
        QTest::newRow("no prefix matching") << u"usr-001"_s << true << u"/financeX"_s << u"/"_s;
        QTest::newRow("allowed page stays")
            << u"usr-001"_s << true << u"/finance"_s << u"/finance"_s;
        QTest::newRow("class teacher opens my class")
            << u"usr-003"_s << true << u"/my-class"_s << u"/my-class"_s;
        QTest::newRow("boarding on stays")
            << u"usr-001"_s << true << u"/boarding"_s << u"/boarding"_s;
        QTest::newRow("boarding off redirects")
            << u"usr-001"_s << false << u"/boarding"_s << u"/"_s;
        // The route lets a teacher through to any profile path of the right form; whether this
        // student may be seen is not decided here.
        QTest::newRow("student profile is not guarded by the route")
            << u"usr-003"_s << true << u"/students/stu-001"_s << u"/students/stu-001"_s;
        // A profile path needs exactly one part after /students/; none or two make it unknown.
        QTest::newRow("profile without an id is unknown")
            << u"usr-001"_s << true << u"/students/"_s << u"/"_s;
        QTest::newRow("profile with a sub-path is unknown")
            << u"usr-001"_s << true << u"/students/stu-001/x"_s << u"/"_s;
        QTest::newRow("parent goes to my children")
            << u"usr-021"_s << true << u"/settings"_s << u"/my-children"_s;
    }

    void guards() {
        QFETCH(QString, userId);
        QFETCH(bool, boarding);
        QFETCH(QString, typed);
        QFETCH(QString, landed);
        Stores stores = Stores::demonstration();
        const AppUser* user = userById(stores, userId);
        QVERIFY(user);
        // The settings are read, changed in one field and written back, so the school's other
        // settings stay as they were.
        SchoolSettings settings = schoolSettings(stores, user->schoolId);
        settings.boardingEnabled = boarding;
        setSchoolSettings(stores, user->schoolId, settings);

        Router router;
        guardFor(router, stores, userId);
        // Taken after guardFor, because its recheck may already have moved the router. The history
        // must grow by one even when the user lands where they were: a principal on "/" who types
        // /nothing then has "/" twice.
        const QStringList before = router.history();
        router.navigate(typed);
        QCOMPARE(router.path(), landed);
        // One new entry, and a refused path never stays in the history.
        QCOMPARE(router.history().size(), before.size() + 1);
        if (typed != landed)
            QVERIFY(!router.history().contains(typed));
    }

    void historyMovesBackAndForward() {
        // No guard is set, so each path is accepted and the history follows from the calls alone.
        Router router;
        QSignalSpy changes(&router, &Router::pathChanged);
        router.navigate(u"/students"_s);
        router.navigate(u"/students/stu-001"_s);
        router.back();
        QCOMPARE(router.path(), u"/students"_s);
        QVERIFY(router.canGoForward());
        router.forward();
        QCOMPARE(router.path(), u"/students/stu-001"_s);
        router.back();
        router.navigate(u"/staff"_s); // drops the forward entry
        QCOMPARE(router.history(), QStringList({u"/"_s, u"/students"_s, u"/staff"_s}));
        // Replaces the current entry instead of adding one: /staff gives way to /finance and the
        // length stays three.
        router.redirect(u"/finance"_s);
        QCOMPARE(router.history(), QStringList({u"/"_s, u"/students"_s, u"/finance"_s}));
        router.back();
        router.back();
        router.back(); // nothing before the first entry
        QCOMPARE(router.path(), u"/"_s);
        // Three navigations, one redirect, one step forward and four steps back make nine changes.
        // The fifth call to back finds no earlier entry and sends no signal.
        QCOMPARE(changes.size(), 9);
    }

    void guardRechecksAfterRightsChange() {
        // The school switches boarding off while the principal is on it.
        Stores stores = Stores::demonstration();
        Router router;
        guardFor(router, stores, u"usr-001"_s);
        router.navigate(u"/boarding"_s);
        QCOMPARE(router.path(), u"/boarding"_s);
        SchoolSettings settings = schoolSettings(stores, u"sch-nhh"_s);
        settings.boardingEnabled = false;
        setSchoolSettings(stores, u"sch-nhh"_s, settings);
        // Writing the settings does not tell the router anything. This call runs the guard again
        // on /boarding, which is now refused, and moves the principal home.
        router.recheck();
        QCOMPARE(router.path(), u"/"_s);
    }

    void everyNavigationPageHasARoute() {
        for (const NavEntry& page : navigationTable()) {
            const auto match = matchRoute(page.path);
            QVERIFY2(match, qPrintable(page.path));
            // Page and route each carry a capability. If they differed, the sidebar and the guard
            // could disagree about who may open the page.
            QCOMPARE(match->route.capability, page.capability);
        }
        // The id is whatever follows /students/; matching the route does not look for the student
        // in any store.
        QCOMPARE(matchRoute(u"/students/stu-009"_s)->studentId, u"stu-009"_s);
        // Two paths share one screen, so a screen does not identify a path.
        QCOMPARE(matchRoute(u"/announcements"_s)->route.screen,
                 matchRoute(u"/communication"_s)->route.screen);
    }

    // The labels are compared as a list, so a missing page, an extra one and a wrong order all
    // fail.
    void sidebarFollowsNavigationOrder_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("bursar") << u"usr-012"_s
                                << QStringList{u"Finance"_s, u"Announcements"_s,
                                               u"Communication"_s};
        QTest::newRow("parent with the portal on")
            << u"usr-021"_s << QStringList{u"My Children"_s, u"Announcements"_s};
    }

    void sidebarFollowsNavigationOrder() {
        QFETCH(QString, userId);
        QFETCH(QStringList, labels);
        testing::ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(userId));
        QStringList shown;
        for (QPushButton* b : w.gate().frame()->sidebar()->pageButtons())
            shown.append(b->text());
        QCOMPARE(shown, labels);
        // Only the page of the current path is highlighted.
        const QPushButton* home = w.gate().frame()->sidebar()->pageButtons().first();
        // After sign-in the user stands on the first page of their own sidebar, so that button
        // carries the highlight.
        QVERIFY(home->property("current").toBool());
        // A profile has no button of its own, so no page may stay highlighted. The buttons are
        // fetched again rather than reused from before the navigation.
        w.router().navigate(u"/students/stu-001"_s);
        for (QPushButton* b : w.gate().frame()->sidebar()->pageButtons())
            QVERIFY(!b->property("current").toBool());
    }
};

} // namespace kitabora

QTEST_MAIN(kitabora::TestRouter)
#include "tst_router.moc"
