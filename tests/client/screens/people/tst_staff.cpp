/*
 * Tests the Staff screen: its figures, combined filters, leave list, detail dialog, and how it
 * follows changes of data and school. Most tests replace the fixture's staff and leave records
 * with a small fixed register before building the screen, so every expected number can be counted
 * by hand from that register. The last test keeps the fixture's own records and compares figures
 * before and after a change instead. Once a screen exists, changes to the stores appear only after
 * f.school.refresh() or a switch of school.
 */
#include "tests/client/support/screenfixture.h"

#include "client/screens/people/staff.h"
#include "client/screens/people/staffdialog.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/statcard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

// Fills a StaffMember by position, so the order here must follow the struct's field order. Role,
// phone, email and joining date are the same for everyone, which lets the dialog test expect fixed
// texts whichever row it opens.
StaffMember member(const QString& id, const QString& schoolId, const QString& staffNo,
                   const QString& name, const QString& department, const QString& position,
                   const QString& employment, std::optional<QString> tsc,
                   const QStringList& subjects, const QString& status) {
    return {id,
            schoolId,
            staffNo,
            name,
            u"teacher"_s,
            department,
            position,
            u"+254 700 000 000"_s,
            u"someone@school.ac.ke"_s,
            employment,
            tsc,
            subjects,
            u"2019-01-07"_s,
            status};
}

// A small register whose every row tells one filter case apart.
void useSmallRegister(Stores& stores) {
    // Four members belong to sch-nhh and one to sch-mpa. Rose is both TSC employed and on leave,
    // so a figure that forgot to filter by school would come out one too high: 5 staff, 3 TSC, 2
    // on leave.
    stores.staff.members = {
        member(u"s1"_s, u"sch-nhh"_s, u"NHH/001"_s, u"James Mwangi"_s, u"Mathematics"_s,
               u"HOD Mathematics"_s, u"TSC"_s, u"554123"_s, {u"Mathematics"_s, u"Physics"_s},
               u"active"_s),
        member(u"s2"_s, u"sch-nhh"_s, u"NHH/002"_s, u"Grace Achieng"_s, u"Languages"_s,
               u"Teacher"_s, u"TSC"_s, u"554124"_s, {u"English"_s}, u"on-leave"_s),
        member(u"s3"_s, u"sch-nhh"_s, u"NHH/BOM/07"_s, u"Joseph Kamau"_s, u"Administration"_s,
               u"School Accountant"_s, u"BOM"_s, std::nullopt, {}, u"active"_s),
        member(u"s4"_s, u"sch-nhh"_s, u"NHH/C/02"_s, u"Lucy Mathenge"_s, u"Mathematics"_s,
               u"Intern Teacher"_s, u"Contract"_s, std::nullopt, {u"Mathematics"_s}, u"active"_s),
        member(u"s9"_s, u"sch-mpa"_s, u"MPA/001"_s, u"Rose Akinyi"_s, u"Administration"_s,
               u"Head Teacher"_s, u"TSC"_s, u"600001"_s, {}, u"on-leave"_s),
    };
    // For sch-nhh two requests are pending, l2 and l3. The approved l1, the rejected l4 and the
    // other school's pending l9 must stay out of that figure.
    stores.staff.leaveRequests = {
        {u"l1"_s, u"sch-nhh"_s, u"s2"_s, u"Grace Achieng"_s, u"Maternity Leave"_s, u"2026-08-13"_s,
         u"2026-08-20"_s, 6, u"Family"_s, u"approved"_s},
        {u"l2"_s, u"sch-nhh"_s, u"s1"_s, u"James Mwangi"_s, u"Study Leave"_s, u"2026-09-01"_s,
         u"2026-09-05"_s, 5, u"Exams"_s, u"pending"_s},
        {u"l3"_s, u"sch-nhh"_s, u"s3"_s, u"Joseph Kamau"_s, u"Annual Leave"_s, u"2026-10-01"_s,
         u"2026-10-02"_s, 2, u"Travel"_s, u"pending"_s},
        {u"l4"_s, u"sch-nhh"_s, u"s4"_s, u"Lucy Mathenge"_s, u"Sick Leave"_s, u"2026-07-01"_s,
         u"2026-07-03"_s, 3, u"Flu"_s, u"rejected"_s},
        {u"l9"_s, u"sch-mpa"_s, u"s9"_s, u"Rose Akinyi"_s, u"Annual Leave"_s, u"2026-08-01"_s,
         u"2026-08-30"_s, 20, u"Rest"_s, u"pending"_s},
    };
}

QString stat(const Staff& screen, const QString& name) {
    return screen.findChild<StatCard*>(name)->value();
}

// Reads display texts from the model, not from painted cells, so rows scrolled out of view are
// included.
QStringList column(const QTableView* table, int col) {
    QStringList out;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        out.append(table->model()->index(r, col).data().toString());
    return out;
}

// Clicks a cell the way a user would and returns the first StaffDialog under the screen, or null
// if none opened. The screen must already be shown and the row visible, as nothing here scrolls to
// it.
StaffDialog* openDialogByClick(Staff& screen, int row) {
    auto* table = screen.findChild<QTableView*>(u"staffTable"_s);
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the table itself.
    const QRect cell = table->visualRect(table->model()->index(row, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    return screen.findChild<StaffDialog*>();
}

} // namespace

class TestStaff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheSchoolsFigures();
    void filtersCombine_data();
    void filtersCombine();
    void listsLeaveRequestsWithTheirOwnStatuses();
    void dialogShowsEmploymentAndSubjects_data();
    void dialogShowsEmploymentAndSubjects();
    void followsDataVersionAndSchool();
};

void TestStaff::showsTheSchoolsFigures() {
    ScreenFixture f;
    useSmallRegister(f.stores);
    Staff screen(f.context);

    QCOMPARE(screen.findChild<PageHeader*>()->findChild<QLabel*>(u"pageDescription"_s)->text(),
             u"Teaching and support staff — Nyandarua Hills High School"_s);
    // Counted from the register: s1 to s4 make 4 staff, s1 and s2 are TSC, s2 alone is on leave,
    // and l2 and l3 are pending.
    QCOMPARE(stat(screen, u"statTotalStaff"_s), u"4"_s);
    QCOMPARE(stat(screen, u"statTscEmployed"_s), u"2"_s);
    QCOMPARE(stat(screen, u"statOnLeave"_s), u"1"_s);
    QCOMPARE(stat(screen, u"statPendingLeave"_s), u"2"_s);

    auto* departments = screen.findChild<QComboBox*>(u"departmentFilter"_s);
    QStringList options;
    for (int i = 0; i < departments->count(); ++i)
        options.append(departments->itemText(i));
    // Departments appear in the order in which the register first mentions them, not
    // alphabetically, and Lucy's second Mathematics adds no duplicate.
    QCOMPARE(options, (QStringList{u"All departments"_s, u"Mathematics"_s, u"Languages"_s,
                                   u"Administration"_s}));

    auto* table = screen.findChild<QTableView*>(u"staffTable"_s);
    // Stored codes are turned into display words, so on-leave reads On Leave, and rows keep the
    // order of the store.
    QCOMPARE(column(table, 5), (QStringList{u"Active"_s, u"On Leave"_s, u"Active"_s, u"Active"_s}));
    QCOMPARE(column(table, 4), (QStringList{u"TSC"_s, u"TSC"_s, u"BOM"_s, u"Contract"_s}));
}

void TestStaff::filtersCombine_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QStringList>("names");

    const QString all = u"All departments"_s;
    QTest::newRow("no filter keeps store order")
        << QString() << all
        << QStringList{u"James Mwangi"_s, u"Grace Achieng"_s, u"Joseph Kamau"_s,
                       u"Lucy Mathenge"_s};
    QTest::newRow("name, any case") << u"GRACE"_s << all << QStringList{u"Grace Achieng"_s};
    QTest::newRow("position") << u"accountant"_s << all << QStringList{u"Joseph Kamau"_s};
    // The lower-case text matches the middle of NHH/BOM/07, so the staff number is searched as a
    // substring without regard to case.
    QTest::newRow("staff number") << u"bom/07"_s << all << QStringList{u"Joseph Kamau"_s};
    QTest::newRow("department alone")
        << QString() << u"Mathematics"_s << QStringList{u"James Mwangi"_s, u"Lucy Mathenge"_s};
    QTest::newRow("search within department")
        << u"intern"_s << u"Mathematics"_s << QStringList{u"Lucy Mathenge"_s};
    // Each condition alone finds someone, Grace by name and two people by department, but nobody
    // meets both.
    QTest::newRow("both must match") << u"grace"_s << u"Mathematics"_s << QStringList{};
    // The trailing space counts as part of the search. James Mwangi's name ends right after the
    // last letter, so nothing matches.
    QTest::newRow("search is not trimmed") << u"mwangi "_s << all << QStringList{};
    QTest::newRow("inner space is kept") << u"james m"_s << all << QStringList{u"James Mwangi"_s};
}

void TestStaff::filtersCombine() {
    QFETCH(QString, search);
    QFETCH(QString, department);
    QFETCH(QStringList, names);

    ScreenFixture f;
    useSmallRegister(f.stores);
    Staff screen(f.context);
    auto* box = screen.findChild<QLineEdit*>(u"staffSearch"_s);
    // Typing key by key sends the same change signals as a user, so the filter runs on each
    // partial text too. An empty search types nothing.
    QTest::keyClicks(box, search);
    auto* departments = screen.findChild<QComboBox*>(u"departmentFilter"_s);
    // The department is chosen after the search text is in place, so this step must keep the
    // earlier search in force.
    departments->setCurrentIndex(departments->findText(department));

    auto* table = screen.findChild<QTableView*>(u"staffTable"_s);
    QCOMPARE(column(table, 0), names);
    // The search starts from the directory tab so that another tab's stack is not picked up.
    auto* stack = screen.findChild<QWidget*>(u"directoryTab"_s)->findChild<QStackedWidget*>();
    auto* empty = qobject_cast<EmptyState*>(stack->currentWidget());
    // The empty state must be shown exactly when no name is expected: a row with results fails if
    // it appears, and a row without fails if it does not.
    QCOMPARE(empty != nullptr, names.isEmpty());
    if (empty) {
        QCOMPARE(empty->title(), u"No staff match these filters"_s);
        QCOMPARE(empty->description(), u"Try a different department or clear the search field."_s);
    }
}

void TestStaff::listsLeaveRequestsWithTheirOwnStatuses() {
    ScreenFixture f;
    useSmallRegister(f.stores);
    Staff screen(f.context);
    auto* table = screen.findChild<QTableView*>(u"leaveTable"_s);

    // Rows follow the order of the store, and Rose's request is left out because it belongs to the
    // other school.
    QCOMPARE(column(table, 0), (QStringList{u"Grace Achieng"_s, u"James Mwangi"_s,
                                            u"Joseph Kamau"_s, u"Lucy Mathenge"_s}));
    QCOMPARE(table->model()->index(0, 2).data().toString(), u"13 Aug 2026 – 20 Aug 2026"_s);
    // Grace is on leave, yet her request keeps the status it was given.
    QCOMPARE(column(table, 5),
             (QStringList{u"Approved"_s, u"Pending"_s, u"Pending"_s, u"Rejected"_s}));
    // The day count is the stored number, not one worked out from the dates: 13 to 20 August spans
    // eight calendar days, yet Grace's row shows 6.
    QCOMPARE(column(table, 3), (QStringList{u"6"_s, u"5"_s, u"2"_s, u"3"_s}));

    f.stores.staff.leaveRequests.clear();
    // The cleared list reaches the open screen only through this refresh.
    f.school.refresh();
    auto* stack = screen.findChild<QWidget*>(u"leaveTab"_s)->findChild<QStackedWidget*>();
    auto* empty = qobject_cast<EmptyState*>(stack->currentWidget());
    QVERIFY(empty);
    QCOMPARE(empty->title(), u"No leave requests"_s);
    QCOMPARE(empty->description(), u"Staff leave applications will appear here."_s);
}

void TestStaff::dialogShowsEmploymentAndSubjects_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("employment");
    QTest::addColumn<QStringList>("subjects");

    // The numbers are rows of the unfiltered table: 0 is James, 2 is Joseph and 3 is Lucy. A TSC
    // number is appended after the employment type when there is one; Joseph and Lucy have none,
    // so only the type is shown.
    QTest::newRow("TSC teacher") << 0 << u"TSC · 554123"_s
                                 << QStringList{u"Mathematics"_s, u"Physics"_s};
    QTest::newRow("BOM support staff") << 2 << u"BOM"_s << QStringList{};
    QTest::newRow("contract teacher") << 3 << u"Contract"_s << QStringList{u"Mathematics"_s};
}

void TestStaff::dialogShowsEmploymentAndSubjects() {
    QFETCH(int, row);
    QFETCH(QString, employment);
    QFETCH(QStringList, subjects);

    ScreenFixture f;
    useSmallRegister(f.stores);
    // Every member of the register is a teacher, so one gets another role to show that the code
    // deputy is displayed as Deputy Head. Only row 0 checks it.
    f.stores.staff.members[0].role = u"deputy"_s;
    Staff screen(f.context);
    screen.resize(1280, 800);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    StaffDialog* dialog = openDialogByClick(screen, row);
    QVERIFY(dialog);
    // visibleStaff must list people in the same order as the table rows, or a click would open
    // somebody else's dialog.
    QCOMPARE(dialog->staffId(), screen.visibleStaff().at(row).id);
    // A field widget holds its caption label first and its value second. With fewer than two
    // labels the result is empty, so the comparison fails instead of reading past the list.
    const auto valueOf = [dialog](const QString& field) {
        const QList<QLabel*> labels = dialog->findChild<QWidget*>(field)->findChildren<QLabel*>();
        return labels.size() > 1 ? labels.at(1)->text() : QString();
    };
    QCOMPARE(valueOf(u"fieldEmployment"_s), employment);
    QCOMPARE(valueOf(u"fieldJoined"_s), u"7 Jan 2019"_s);
    if (row == 0)
        QCOMPARE(valueOf(u"fieldRole"_s), u"Deputy Head"_s);

    const QStringList texts = labelTexts(dialog);
    // Joseph teaches nothing, so for him the heading itself must be missing and the loop below has
    // nothing to check.
    QCOMPARE(texts.contains(u"Teaching subjects"_s), !subjects.isEmpty());
    for (const QString& subject : subjects)
        QVERIFY2(texts.contains(subject), qPrintable(subject));
    QVERIFY(texts.contains(u"+254 700 000 000"_s));
    QVERIFY(texts.contains(u"someone@school.ac.ke"_s));

    // A second click on the same row does not stack a second dialog.
    openDialogByClick(screen, row);
    QCOMPARE(screen.findChildren<StaffDialog*>().size(), 1);
}

void TestStaff::followsDataVersionAndSchool() {
    ScreenFixture f;
    Staff screen(f.context);
    // The fixture's own register is used here, so the test relies on the difference and not on a
    // fixed total.
    const int before = stat(screen, u"statTotalStaff"_s).toInt();
    QVERIFY(before > 0);

    // Copying an existing member keeps the school id, so the new entry counts towards the current
    // school; only the id is made distinct.
    StaffMember extra = f.stores.staff.members.first();
    extra.id = u"stf-new"_s;
    f.stores.staff.members.append(extra);
    QCOMPARE(stat(screen, u"statTotalStaff"_s).toInt(), before); // nothing is read until asked
    f.school.refresh();
    QCOMPARE(stat(screen, u"statTotalStaff"_s).toInt(), before + 1);

    // Switching school updates the screen by itself, without a separate refresh.
    f.school.setSchoolId(u"sch-mpa"_s);
    QCOMPARE(screen.findChild<QLabel*>(u"pageDescription"_s)->text(),
             u"Teaching and support staff — Mwangaza Primary Academy"_s);
    // The expected total is computed from the same stores, so it holds whatever number of staff
    // the second school has.
    QCOMPARE(stat(screen, u"statTotalStaff"_s).toInt(),
             int(staffOf(f.stores, u"sch-mpa"_s).size()));
}

QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
