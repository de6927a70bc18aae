/*
 * Tests the frame's header on two levels. Searching, picking announcements and clamping text are
 * called directly, on Stores filled here or on plain strings. The search box, the bell and the
 * layout at different widths are driven in a real window from ClientHarness, where the service has
 * to be started, the window opened and a user signed in before the frame is used. Tests that need
 * known rows overwrite the register or the announcements, in the window's case after signing in,
 * so that expected ids, order and counts follow from the helpers at the top.
 */
#include "client/frame/frameheader.h"
#include "client/frame/headerannouncements.h"
#include "client/frame/mainframe.h"
#include "client/frame/notificationsbutton.h"
#include "client/frame/quicksearch.h"
#include "client/frame/quicksearchbox.h"
#include "client/frame/router.h"
#include "client/frame/sidebar.h"
#include "client/session/schoolcontext.h"
#include "core/store/stores.h"
#include "tests/e2e/clientharness.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The fixed stream is the last part of a student's result row, as in "Amina Wambui 1 · N/11 · 1
// North".
Student student(const QString& id, const QString& schoolId, const QString& name,
                const QString& admissionNo, const QString& status = u"active"_s) {
    Student s;
    s.id = id;
    s.schoolId = schoolId;
    s.name = name;
    s.admissionNo = admissionNo;
    s.status = status;
    s.stream = u"1 North"_s;
    return s;
}

// The fixed position ends a staff member's result row, as in "Teacher Wafula 4 · Teacher".
StaffMember staffMember(const QString& id, const QString& schoolId, const QString& name,
                        const QString& staffNo) {
    StaffMember m;
    m.id = id;
    m.schoolId = schoolId;
    m.name = name;
    m.staffNo = staffNo;
    m.position = u"Teacher"_s;
    return m;
}

// A register with more "wa" matches than the search shows, a suspended
// match, a match by number only and matches in the other school.
void searchRegister(Stores& stores) {
    QList<Student> students;
    // Stands first on purpose: if suspended students were not left out, this one would head the
    // results for "wa" and push s-6 out of the six shown.
    students.append(
        student(u"s-susp"_s, u"sch-nhh"_s, u"Wanjala Suspended"_s, u"N/1"_s, u"suspended"_s));
    // Eight active matches against six shown. The admission numbers run from N/11 to N/18, so none
    // of them contains "wa" and these students match by name.
    for (int i = 1; i <= 8; ++i)
        students.append(student(u"s-%1"_s.arg(i), u"sch-nhh"_s, u"Amina Wambui %1"_s.arg(i),
                                u"N/%1"_s.arg(10 + i)));
    // "wa" finds this one too, through the number, but it comes ninth among the active matches and
    // so falls past the six shown.
    students.append(student(u"s-num"_s, u"sch-nhh"_s, u"Zed Otieno"_s, u"WAB/2024/7"_s));
    students.append(student(u"s-other"_s, u"sch-mpa"_s, u"Wawira Other"_s, u"M/1"_s));
    // The expected ids count on the register holding just the eleven students above, so the
    // synthetic list is emptied and marked as built, and the synthesiser is turned off as well.
    stores.students.base = students;
    stores.students.synthetic.clear();
    stores.students.syntheticBuilt = true;
    stores.students.synthesiserEnabled = false;

    QList<StaffMember> staff;
    // Six matches by name against four shown, so t-5 and t-6 are cut.
    for (int i = 1; i <= 6; ++i)
        staff.append(staffMember(u"t-%1"_s.arg(i), u"sch-nhh"_s, u"Teacher Wafula %1"_s.arg(i),
                                 u"T%1"_s.arg(i)));
    // The name has no "wa" in it; only the staff number can bring this member up.
    staff.append(staffMember(u"t-num"_s, u"sch-nhh"_s, u"Ann Kip"_s, u"TSC-WA9"_s));
    staff.append(staffMember(u"t-other"_s, u"sch-mpa"_s, u"Wairimu Other"_s, u"M1"_s));
    stores.staff.members = staff;
}

// Keeps the order of the list, so a comparison of ids checks the order of the results and not only
// which ones are there.
QStringList ids(const QList<Student>& list) {
    QStringList out;
    for (const Student& s : list)
        out.append(s.id);
    return out;
}

QStringList ids(const QList<StaffMember>& list) {
    QStringList out;
    for (const StaffMember& m : list)
        out.append(m.id);
    return out;
}

// The id goes into the title and body, so a shown entry can be traced to its record: p0 reads
// "Notice p0". The bell shows the fixed date as "10 Aug 2026".
Announcement announcement(const QString& id, const QString& schoolId, bool pinned) {
    Announcement a;
    a.id = id;
    a.schoolId = schoolId;
    a.title = u"Notice "_s % id;
    a.body = u"Body of "_s % id;
    a.author = u"Office"_s;
    a.date = u"2026-08-10"_s;
    a.pinned = pinned;
    return a;
}

} // namespace

// The class has no fields, and each test that needs stores or a window builds its own, so tests
// and data rows do not depend on one another. A slot ending in _data fills the table that the slot
// without the ending is run over, once for each row.
class TestHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quickSearch_data() {
        QTest::addColumn<QString>("query");
        // Tells a query too short to search from a search that found nothing; both give empty
        // lists.
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QStringList>("staff");
        // The caps show here: six of the eight matching students and four of the six teachers,
        // each in register order.
        const QStringList firstSix{u"s-1"_s, u"s-2"_s, u"s-3"_s, u"s-4"_s, u"s-5"_s, u"s-6"_s};
        const QStringList firstFour{u"t-1"_s, u"t-2"_s, u"t-3"_s, u"t-4"_s};
        QTest::newRow("two letters, capped, suspended left out")
            << u"wa"_s << true << firstSix << firstFour;
        QTest::newRow("trimmed and case-insensitive")
            << u"  WA "_s << true << firstSix << firstFour;
        QTest::newRow("one letter searches nothing")
            << u"w"_s << false << QStringList() << QStringList();
        // The length is taken after trimming: " w  " has four characters but only one letter, so
        // nothing is searched.
        QTest::newRow("one letter after trimming")
            << u" w  "_s << false << QStringList() << QStringList();
        // The number is matched without regard to case, and a part is enough: "wab/2024" finds
        // WAB/2024/7.
        QTest::newRow("admission and staff numbers match")
            << u"wab/2024"_s << true << QStringList{u"s-num"_s} << QStringList();
        QTest::newRow("staff number")
            << u"tsc-wa"_s << true << QStringList() << QStringList{u"t-num"_s};
        // Only the suspended student has this name. The search is still carried out, so searched
        // is true with empty lists.
        QTest::newRow("suspended student by name")
            << u"wanjala"_s << true << QStringList() << QStringList();
        QTest::newRow("other school never listed")
            << u"wawira"_s << true << QStringList() << QStringList();
        QTest::newRow("no match") << u"qqq"_s << true << QStringList() << QStringList();
    }

    void quickSearch() {
        QFETCH(QString, query);
        QFETCH(bool, searched);
        QFETCH(QStringList, students);
        QFETCH(QStringList, staff);
        Stores stores = Stores::demonstration();
        searchRegister(stores);
        // The qualified name is needed: inside the class, plain quickSearch means this slot and
        // hides the free function.
        const QuickSearchResults results = kitabora::quickSearch(stores, u"sch-nhh"_s, query);
        QCOMPARE(results.searched, searched);
        QCOMPARE(ids(results.students), students);
        QCOMPARE(ids(results.staff), staff);
    }

    void announcementsForTheBell() {
        Stores stores = Stores::demonstration();
        // Pinned and plain notices are mixed, and x1 is pinned but belongs to the other school, so
        // sorting, filtering and the limit are checked together.
        stores.announcements.announcements = {
            announcement(u"a1"_s, u"sch-nhh"_s, false), announcement(u"a2"_s, u"sch-nhh"_s, true),
            announcement(u"x1"_s, u"sch-mpa"_s, true),  announcement(u"a3"_s, u"sch-nhh"_s, false),
            announcement(u"a4"_s, u"sch-nhh"_s, true),  announcement(u"a5"_s, u"sch-nhh"_s, false),
            announcement(u"a6"_s, u"sch-nhh"_s, false),
        };
        QStringList order;
        for (const Announcement& a : headerAnnouncements(stores, u"sch-nhh"_s))
            order.append(a.id);
        // Pinned notices come first, then the others, both in stored order. With six notices for
        // the school and a limit of five, a6 is dropped.
        QCOMPARE(order, QStringList({u"a2"_s, u"a4"_s, u"a1"_s, u"a3"_s, u"a5"_s}));
        QVERIFY(headerAnnouncements(stores, u"sch-none"_s).isEmpty());
    }

    void clampsToTwoLines() {
        const QFont font;
        const QString longText = QString(u"word "_s).repeated(200);
        const QString clamped = clampLines(longText, font, 200, 2);
        // One line break means two lines. The cut text must end in an ellipsis, and a text that
        // already fits comes back unchanged.
        QCOMPARE(clamped.count(u'\n'), 1);
        QVERIFY(clamped.endsWith(u"…"_s));
        QCOMPARE(clampLines(u"Short notice."_s, font, 200, 2), u"Short notice."_s);
    }

    void searchBoxInTheFrame() {
        testing::ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        // Replaces the records in the window's own stores after sign-in; the box must then search
        // these and not the ones the session began with.
        searchRegister(w.stores());
        QuickSearchBox* box = w.gate().frame()->header()->quickSearch();
        QVERIFY(box);
        QCOMPARE(box->placeholderText(), u"Search students, staff..."_s);
        QCOMPARE(box->accessibleName(), u"Search students, staff"_s);

        QTest::keyClicks(box, u"wa"_s);
        // Checked straight after the keys without waiting, so the panel has to open while the
        // typing is handled and not after a delay.
        QVERIFY(box->panel()->isVisible());
        QStringList headings;
        for (QLabel* l : box->panel()->findChildren<QLabel*>(u"panelHeading"_s))
            headings.append(l->text());
        QCOMPARE(headings, QStringList({u"Students"_s, u"Staff"_s}));
        const auto rows = box->panel()->findChildren<QPushButton*>(u"quickSearchResult"_s);
        // Six students and four staff, the same caps as in quickSearch. Students come first, so
        // the first row is a student and the last one a staff member.
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.first()->text(), u"Amina Wambui 1 · N/11 · 1 North"_s);
        QCOMPARE(rows.last()->text(), u"Teacher Wafula 4 · Teacher"_s);

        // Text set by code has to update the panel just as typed keys do; the steps below rely on
        // it.
        box->setText(u"qqq"_s);
        QCOMPARE(box->panel()->findChild<QLabel*>(u"panelEmpty"_s)->text(), u"No matches."_s);
        // Falling back under two letters closes the open panel instead of showing "No matches.".
        box->setText(u"w"_s);
        QVERIFY(!box->panel()->isVisible());

        // Matches s-3 alone, so the first button found is that student. Choosing it empties the
        // box, closes the panel and opens the profile.
        box->setText(u"wambui 3"_s);
        box->panel()->findChild<QPushButton*>(u"quickSearchResult"_s)->click();
        QVERIFY(box->text().isEmpty());
        QVERIFY(!box->panel()->isVisible());
        QCOMPARE(w.router().path(), u"/students/s-3"_s);

        // A staff result leads to the staff page as a whole, not to a page for t-2.
        box->setText(u"wafula 2"_s);
        box->panel()->findChild<QPushButton*>(u"quickSearchResult"_s)->click();
        QCOMPARE(w.router().path(), u"/staff"_s);
    }

    // Each letter typed redraws the open panel; every row it lists, and
    // "No matches.", has its full height.
    void searchTypedLetterByLetter() {
        testing::ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        searchRegister(w.stores());
        QuickSearchBox* box = w.gate().frame()->header()->quickSearch();
        QFrame* panel = box->panel();
        // A failed check returns from the lambda only. The test records the failure and goes on
        // with the next letter; the typed text in the message tells which letter it was.
        const auto checkRowsShown = [panel](const QString& typed) {
            // Direct children only: labels nested inside a row would otherwise be added to the
            // total height a second time.
            const QList<QWidget*> rows = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            QVERIFY2(!rows.isEmpty(), qPrintable(typed));
            int height = 0;
            for (QWidget* row : rows) {
                QVERIFY2(row->isVisible(), qPrintable(typed));
                // A row squeezed below its size hint would still count as visible, so the height
                // is checked as well.
                QVERIFY2(row->height() >= row->sizeHint().height(), qPrintable(typed));
                height += row->height();
            }
            // The panel must be at least as high as its rows together, or the last ones would be
            // cut off.
            QVERIFY2(panel->height() >= height, qPrintable(typed));
        };
        QString typed;
        for (const QChar letter : u"wambui 3"_s) {
            QTest::keyClick(box, letter.toLatin1());
            typed += letter;
            // "w" alone leaves the panel closed; from "wa" onwards it is open.
            QCOMPARE(panel->isVisible(), typed.size() >= 2);
            if (panel->isVisible())
                checkRowsShown(typed);
        }
        // findChildren returns hidden widgets too, so rows from earlier letters must be gone, not
        // merely hidden, for the count to be one.
        QCOMPARE(panel->findChildren<QPushButton*>(u"quickSearchResult"_s).size(), 1);
        // Turns the text into "wambui 3q", which matches nothing. The Backspace below restores the
        // single match, so the panel is redrawn in both directions.
        QTest::keyClick(box, 'q');
        QCOMPARE(panel->findChild<QLabel*>(u"panelEmpty"_s)->text(), u"No matches."_s);
        checkRowsShown(u"no match"_s);
        QTest::keyClick(box, Qt::Key_Backspace);
        checkRowsShown(u"back to one match"_s);
        QCOMPARE(panel->findChildren<QPushButton*>(u"quickSearchResult"_s).size(), 1);
    }

    void searchBoxOnlyForStudentReaders_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("principal") << u"usr-001"_s << true;
        QTest::newRow("bursar") << u"usr-012"_s << false;
        QTest::newRow("teacher") << u"usr-003"_s << false;
    }

    void searchBoxOnlyForStudentReaders() {
        QFETCH(QString, userId);
        QFETCH(bool, shown);
        testing::ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(userId));
        // For a user without the search the header returns a null pointer, not a hidden box, so
        // callers have to test it before use.
        QCOMPARE(w.gate().frame()->header()->quickSearch() != nullptr, shown);
    }

    // Each row is narrower than the one before and loses one more part: first the sidebar, then
    // the search box, then the title.
    void frameAdaptsToWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("title");
        QTest::newRow("wide") << 1440 << true << true << true;
        QTest::newRow("below 1024") << 1000 << false << true << true;
        QTest::newRow("below 768") << 700 << false << false << true;
        QTest::newRow("below 640") << 600 << false << false << false;
    }

    void frameAdaptsToWidth() {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        QFETCH(bool, search);
        QFETCH(bool, title);
        testing::ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        // Starts away from "/", so that the resize can be seen to leave the path alone and the
        // later choice of the first page can be seen to change it.
        w.router().navigate(u"/finance"_s);
        MainFrame* frame = w.gate().frame();
        w.setMinimumSize(0, 0); // the frame itself must cope with any width
        w.resize(width, 800);
        // The new size may reach the frame only after events are handled, so the test waits for it
        // before looking at what is visible.
        QTRY_COMPARE(frame->width(), width);
        QCOMPARE(frame->sidebar()->isVisible(), sidebar);
        // The two buttons exclude each other: the menu button stands in when the sidebar is gone,
        // and the toggle shows only beside the sidebar.
        QCOMPARE(frame->findChild<QToolButton*>(u"menuButton"_s)->isVisible(), !sidebar);
        QCOMPARE(frame->findChild<QToolButton*>(u"sidebarToggle"_s)->isVisible(), sidebar);
        QCOMPARE(frame->header()->quickSearch()->isVisible(), search);
        QCOMPARE(frame->findChild<QLabel*>(u"headerTitle"_s)->isVisible(), title);
        QCOMPARE(w.router().path(), u"/finance"_s);
        if (!sidebar) {
            // On a narrow frame the pages move to a sheet. Choosing one must both navigate and
            // close the sheet.
            frame->findChild<QToolButton*>(u"menuButton"_s)->click();
            QVERIFY(frame->sheetOpen());
            frame->sheet()->pageButtons().first()->click();
            QVERIFY(!frame->sheetOpen());
            QCOMPARE(w.router().path(), u"/"_s);
        } else {
            // Ctrl+B and the toggle button act on the same state: the shortcut hides the sidebar
            // and the button brings it back.
            QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
            QVERIFY(!frame->sidebar()->isVisible());
            frame->findChild<QToolButton*>(u"sidebarToggle"_s)->click();
            QVERIFY(frame->sidebar()->isVisible());
        }
    }

    void bell_data() {
        QTest::addColumn<int>("pinned");
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("badge");
        QTest::newRow("no announcement") << 0 << 0 << 0;
        QTest::newRow("three") << 1 << 2 << 3;
        // Seven notices, but the badge counts what the panel lists, so it shows 5 and not 7.
        QTest::newRow("cut to five") << 3 << 4 << 5;
    }

    void bell() {
        QFETCH(int, pinned);
        QFETCH(int, others);
        QFETCH(int, badge);
        testing::ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-003"_s));
        QList<Announcement> list;
        // The plain notices go in before the pinned ones, so p0 can come first in the panel only
        // if pinned notices are moved ahead.
        for (int i = 0; i < others; ++i)
            list.append(announcement(u"o%1"_s.arg(i), u"sch-nhh"_s, false));
        for (int i = 0; i < pinned; ++i)
            list.append(announcement(u"p%1"_s.arg(i), u"sch-nhh"_s, true));
        // Present in each row, even in the one without announcements, where the bell must still
        // stay empty.
        list.append(announcement(u"elsewhere"_s, u"sch-mpa"_s, true));
        w.stores().announcements.announcements = list;
        // The list was assigned straight into the store, so the school context is refreshed before
        // the bell is read.
        w.school().refresh();

        NotificationsButton* bell = w.gate().frame()->header()->notifications();
        QCOMPARE(bell->accessibleName(), u"Notifications"_s);
        auto* count = bell->findChild<QLabel*>(u"notificationCount"_s);
        // isVisibleTo asks whether the badge would show whenever the bell does, so the answer does
        // not depend on the window itself being visible.
        QCOMPARE(count->isVisibleTo(bell), badge > 0);
        if (badge > 0)
            QCOMPARE(count->text(), QString::number(badge));

        bell->click();
        // Taken after the click and tested for null, so the checks do not rely on the panel
        // existing earlier.
        QFrame* panel = bell->panel();
        QTRY_VERIFY(panel && panel->isVisible());
        QCOMPARE(panel->findChild<QLabel*>(u"panelTitle"_s)->text(), u"Announcements"_s);
        auto* empty = panel->findChild<QLabel*>(u"panelEmpty"_s);
        QCOMPARE(empty != nullptr, badge == 0);
        if (empty)
            QCOMPARE(empty->text(), u"Nothing new."_s);
        const auto entries = panel->findChildren<QFrame*>(u"announcementEntry"_s);
        QCOMPARE(entries.size(), badge);
        if (pinned > 0) {
            QCOMPARE(entries.first()->findChild<QLabel*>(u"announcementTitle"_s)->text(),
                     u"Notice p0"_s);
            QCOMPARE(entries.first()->findChild<QLabel*>(u"announcementMeta"_s)->text(),
                     u"Office · 10 Aug 2026"_s);
        }
        panel->close();
    }
};

} // namespace kitabora

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it.
QTEST_MAIN(kitabora::TestHeader)
#include "tst_header.moc"
