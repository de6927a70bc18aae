/*
 * Builds the Attendance screen over a fixture's stores, with no service and no sign-in, and
 * compares what the widgets show with the core attendance functions run on the same stores.
 * Expected counts are mostly computed rather than written down, so the tests follow the
 * demonstration data. Widgets are looked up by object name, which makes those names part of the
 * contract with the screen. A test that changes the stores does so before it builds the screen;
 * the filter test also empties them afterwards and then has to call school.refresh() for the
 * screen to follow.
 */
#include "client/screens/attendance/attendance.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/statcard.h"
#include "core/attendance/registers.h"
#include "core/attendance/staffattendance.h"
#include "core/school/reference.h"
#include "tests/client/support/screenfixture.h"

#include "core/util/format.h"
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::ScreenFixture;

namespace {

// The school the fixture is expected to start on; the export file name checked below contains the
// same id.
const QString kNhh = u"sch-nhh"_s;

// The name must belong to a StatCard on the screen, because the pointer from findChild is used
// without a test.
QString statValue(const QWidget& screen, const QString& name) {
    return screen.findChild<StatCard*>(name)->value();
}

QStringList headers(const QTableView* table) {
    QStringList out;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        out << table->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Reads the display role, so comparisons are made with the text a user would see and not with a
// raw value.
QString cell(const QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

// The empty state a stack shows, or none while it shows its table.
const EmptyState* shownEmptyState(const QWidget& screen, const QString& tableName) {
    const auto* table = screen.findChild<QTableView*>(tableName);
    // A QStackedWidget becomes the parent of its pages, so the table's parent is the stack that
    // swaps it with the empty state. The cast on the next line gives null while the table is the
    // current page.
    const auto* stack = qobject_cast<const QStackedWidget*>(table->parentWidget());
    return qobject_cast<const EmptyState*>(stack->currentWidget());
}

} // namespace

class TestAttendanceScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerCardsAndTabs() {
        ScreenFixture f;
        Attendance screen(f.context);
        QCOMPARE(screen.findChild<PageHeader*>()->title(), u"Attendance"_s);
        QVERIFY(testing::labelTexts(&screen).contains(
            u"Daily registers and absence tracking — 13 Aug 2026"_s));
        QCOMPARE(screen.findChild<QPushButton*>(u"exportReport"_s)->text(), u"Export Report"_s);

        const QList<DailyRegister> today = todayRegisters(f.stores, kNhh);
        // The cards show totals over all of today's registers, so the absent and late counts of
        // the single registers are added up here.
        int absent = 0, late = 0;
        for (const DailyRegister& r : today) {
            absent += r.absent;
            late += r.late;
        }
        QCOMPARE(statValue(screen, u"statAttendanceRate"_s),
                 QString::number(todayAttendanceRate(f.stores, kNhh)) + u'%');
        QCOMPARE(statValue(screen, u"statAbsentToday"_s), QString::number(absent));
        QCOMPARE(statValue(screen, u"statLateArrivals"_s), QString::number(late));
        // This card counts registers, not students: three registers of 40 students would show 3.
        QCOMPARE(statValue(screen, u"statRegistersMarked"_s), QString::number(today.size()));
        const QStringList texts = testing::labelTexts(&screen);
        // QVERIFY2 carries the label text, so a failure names the label that is absent.
        for (const QString& t :
             {u"Attendance Rate"_s, u"Students, today"_s, u"Absent Today"_s, u"Late Arrivals"_s,
              u"Registers Marked"_s, u"Streams marked today"_s, u"Registers — 13 Aug 2026"_s,
              u"Absent & Excused Students"_s})
            QVERIFY2(texts.contains(t), qPrintable(t));

        const auto* tabs = screen.findChild<QTabWidget*>(u"attendanceTabs"_s);
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), u"Daily Register"_s);
        QCOMPARE(tabs->tabText(1), u"Student Records"_s);
        QCOMPARE(tabs->tabText(2), u"Staff Attendance"_s);
        QCOMPARE(tabs->tabText(3), u"Absence Report"_s);
    }

    void tablesShowTheSchoolsRecords() {
        ScreenFixture f;
        Attendance screen(f.context);
        const auto* registers = screen.findChild<QTableView*>(u"registerTable"_s);
        QCOMPARE(headers(registers),
                 (QStringList{u"Class"_s, u"Stream"_s, u"Present"_s, u"Absent"_s, u"Late"_s,
                              u"Rate"_s, u"Marked By"_s}));
        const QList<DailyRegister> today = todayRegisters(f.stores, kNhh);
        QCOMPARE(registers->model()->rowCount(), today.size());
        // Columns 5 and 6 are "Rate" and "Marked By" in the header list checked above; a reordered
        // table has to change both places.
        QCOMPARE(cell(registers, 0, 5), QString::number(registerRate(today.first())) + u'%');
        QCOMPARE(cell(registers, 0, 6), today.first().markedBy);

        const auto* staff = screen.findChild<QTableView*>(u"staffAttendanceTable"_s);
        QCOMPARE(headers(staff), (QStringList{u"Staff Member"_s, u"Department"_s, u"Check-in"_s,
                                              u"Check-out"_s, u"Status"_s, u"Notes"_s}));
        QCOMPARE(staff->model()->rowCount(), staffAttendanceToday(f.stores, kNhh).size());

        const auto* absences = screen.findChild<QTableView*>(u"absenceList"_s);
        const QList<StudentAttendanceRecord> absent = absenceRecords(f.stores, kNhh);
        QCOMPARE(absences->model()->rowCount(), absent.size());
        // Needs at least one absence in the demonstration data, as do the cell checks below. The
        // first record is expected in row 0, so the table must keep the order of absenceRecords.
        const StudentAttendanceRecord& first = absent.first();
        QCOMPARE(cell(absences, 0, 0), first.studentName);
        QCOMPARE(cell(absences, 0, 1),
                 first.className + u" · "_s + first.stream + u" — "_s + formatDate(first.date));
        // The reason is optional, and a record without one must show an empty cell.
        QCOMPARE(cell(absences, 0, 2), first.reason.value_or(QString()));
        // The stored status is in lower case and the cell shows it capitalised. Whatever is not
        // "absent" is expected to read "Excused".
        QCOMPARE(cell(absences, 0, 3), first.status == u"absent" ? u"Absent"_s : u"Excused"_s);
    }

    // 37 attending of 38 shows 97.4; a register row shows its whole percentage.
    void ratesRoundHalvesUp() {
        ScreenFixture f;
        // One register of 38 students replaces the demonstration ones: 30 + 7 = 37 attend and 1 is
        // absent. 37 / 38 is 97.368 percent, which gives 97.4 on the card and 97 in the row. It is
        // dated kReferenceDate so that it counts as today's.
        f.stores.attendance.registers = {
            {u"reg-a"_s, kNhh, kReferenceDate, u"Form 4"_s, u"4 North"_s, 30, 1, 7, 38, u"T"_s}};
        Attendance screen(f.context);
        QCOMPARE(statValue(screen, u"statAttendanceRate"_s), u"97.4%"_s);
        QCOMPARE(cell(screen.findChild<QTableView*>(u"registerTable"_s), 0, 5), u"97%"_s);
    }

    void studentRecordFilters() {
        ScreenFixture f;
        Attendance screen(f.context);
        auto* classes = screen.findChild<QComboBox*>(u"classFilter"_s);
        auto* statuses = screen.findChild<QComboBox*>(u"statusFilter"_s);
        const QList<StudentAttendanceRecord> all = studentAttendanceRecords(f.stores, kNhh);
        QCOMPARE(classes->itemText(0), u"All classes"_s);
        // Item 0 means no filter; the classes follow, and the first of them is expected to be that
        // of the first record.
        QCOMPARE(classes->itemText(1), all.first().className);
        // Four statuses and the "All statuses" entry in front of them.
        QCOMPARE(statuses->count(), 5);
        QCOMPARE(statuses->itemText(0), u"All statuses"_s);
        QCOMPARE(statuses->itemText(4), u"Excused"_s);
        // With both filters on their first entry the screen must return all records in their
        // stored order, as the lists are compared whole.
        QCOMPARE(screen.visibleRecords(), all);

        statuses->setCurrentIndex(2); // Absent
        for (const StudentAttendanceRecord& r : screen.visibleRecords())
            QCOMPARE(r.status, u"absent"_s);
        // The loop above would also pass on an empty list. This check and the next show that the
        // filter kept some records and dropped others.
        QVERIFY(!screen.visibleRecords().isEmpty());
        QVERIFY(screen.visibleRecords().size() < all.size());

        // The CSV holds every stored record whatever the filters show.
        const QList<QVariantList> rows = screen.exportRows();
        QCOMPARE(rows.size(), all.size());
        // The "Absent" filter is still set here, yet the first row is that of the unfiltered list.
        // The raw status is exported, not the capitalised label, and a record without a reason
        // gives an empty string.
        QCOMPARE(rows.first(),
                 (QVariantList{all.first().date, all.first().studentName, all.first().className,
                               all.first().stream, all.first().status,
                               all.first().reason.value_or(QString())}));
        QCOMPARE(Attendance::exportHeader(), (QStringList{u"Date"_s, u"Student"_s, u"Class"_s,
                                                          u"Stream"_s, u"Status"_s, u"Reason"_s}));
        // The name joins the school id and the day, so exports of two schools or two days do not
        // share a name.
        QCOMPARE(screen.exportFileName(), u"attendance-sch-nhh-2026-08-13.csv"_s);

        // The screen already exists, so clearing the store is not enough: refresh() is what makes
        // it read the records again.
        f.stores.attendance.studentRecords.clear();
        f.school.refresh();
        const EmptyState* empty = shownEmptyState(screen, u"recordsTable"_s);
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"No records match these filters"_s);
        QCOMPARE(empty->description(), u"Try a different class or status."_s);
    }

    void emptyStates() {
        ScreenFixture f;
        f.stores.attendance.registers.clear();
        f.stores.attendance.studentRecords.clear();
        f.stores.attendance.staffRecords.clear();
        f.stores.attendance.staffRecordsBuilt = true;
        Attendance screen(f.context);
        // With no registers there is no number of students to divide by, and the card must show 0%
        // all the same.
        QCOMPARE(statValue(screen, u"statAttendanceRate"_s), u"0%"_s);
        const struct {
            QString table, title, description;
        } expected[] = {
            {u"registerTable"_s, u"No registers marked today"_s,
             u"Class teachers have not submitted any registers yet."_s},
            {u"staffAttendanceTable"_s, u"No staff attendance recorded"_s,
             u"Staff check-ins for today will appear here."_s},
            {u"absenceList"_s, u"No absences recorded"_s,
             u"Full attendance — nothing to report."_s},
        };
        for (const auto& e : expected) {
            const EmptyState* empty = shownEmptyState(screen, e.table);
            // Null here means that the stack still shows its table; the message names which one.
            QVERIFY2(empty, qPrintable(e.table));
            QCOMPARE(empty->title(), e.title);
            QCOMPARE(empty->description(), e.description);
        }
    }

    // A school id cannot point the suggested file elsewhere.
    void exportNameIsCleaned() {
        ScreenFixture f;
        // A copy of a real school keeps the other fields valid, so that the id is the one thing
        // out of the ordinary.
        School odd = schools(f.stores).first();
        odd.id = u"../sch/x"_s;
        // The school has to be in the stores before its id is selected, or the id would name no
        // school.
        f.stores.structure.schools.append(odd);
        f.school.setSchoolId(odd.id);
        Attendance screen(f.context);
        // The id "../sch/x" holds both a separator and a parent step, so the two checks each have
        // something to find.
        QVERIFY(!screen.exportFileName().contains(u'/'));
        QVERIFY(!screen.exportFileName().contains(u".."_s));
    }
};

QTEST_MAIN(TestAttendanceScreen)
#include "tst_attendance.moc"
