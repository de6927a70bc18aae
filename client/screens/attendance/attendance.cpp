/*
 * Builds a four-tab attendance screen once, then refills it from the stores whenever a recompute
 * runs. The constructor lays out the stat cards and tabs, and the build methods create empty
 * models that recompute() later fills. Student records are kept in two lists: m_stored holds what
 * the store returned, and m_visible holds the part that passes the class and status filters. A
 * filter change re-runs only applyFilters(), while a recompute reloads m_stored, rebuilds the
 * class choices and then filters again. The export skips both lists and reads the stores afresh.
 */
#include "client/screens/attendance/attendance.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/attendance/attendancecells.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/card.h"
#include "client/widgets/csv.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/attendance/registers.h"
#include "core/attendance/staffattendance.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// These are the raw status keys as the records store them. The filter box keeps them as item data
// and shows the capitalised label instead, so the spelling must match the records exactly.
QStringList statuses() {
    return {u"present"_s, u"absent"_s, u"late"_s, u"excused"_s};
}

// A missing value and a present but empty string both come out as a dash, so callers need not tell
// the two apart.
QString orDash(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? *text : u"—"_s;
}

QTableView* recordTable(RecordTableModel* model, const QString& objectName, const QString& name,
                        bool fitsRows) {
    auto* table = new QTableView;
    setUpRecordTable(table, model, objectName, name, fitsRows);
    return table;
}

// Returns the page and hands its layout back through `column`, which must not be null. The layout
// belongs to the page, so callers add to it but do not delete it.
QWidget* tabPage(const QString& objectName, QVBoxLayout** column) {
    auto* page = new QWidget;
    page->setObjectName(objectName);
    *column = new QVBoxLayout(page);
    (*column)->setContentsMargins(0, 16, 0, 0);
    (*column)->setSpacing(12);
    return page;
}

// A table, or in its place the empty state, in one stack.
QStackedWidget* tableOrEmpty(QTableView* table, EmptyState* empty) {
    // The order of adding sets the indexes used throughout this screen: 0 is the table, 1 the
    // empty state. Swapping the two lines would invert each setCurrentIndex(isEmpty() ? 1 : 0)
    // call. The stack takes ownership of both widgets.
    auto* stack = new QStackedWidget;
    stack->addWidget(table);
    stack->addWidget(empty);
    return stack;
}

// Works for a record type whose `status` is a status key, here the staff and the student records.
// Label and badge colour come from the same key, so the two tables show a status alike.
template <typename R> RecordColumn<R> statusColumn(const QString& header) {
    return badgeColumn<R>(
        header, [](const R& r) { return attendanceStatusLabel(r.status); },
        [](const R& r) { return attendanceStatusVariant(r.status); });
}

} // namespace

Attendance::Attendance(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"attendanceScreen"_s);
    PageSkeleton page(this, u"Attendance"_s,
                      u"Daily registers and absence tracking — "_s + formatDate(kReferenceDate));
    m_header = page.header();
    m_export = new QPushButton(QIcon::fromTheme(u"download"_s), u"Export Report"_s);
    m_export->setObjectName(u"exportReport"_s);
    m_export->setAccessibleName(u"Export Report"_s);
    m_export->setProperty("variant", u"outline"_s);
    connect(m_export, &QPushButton::clicked, this, &Attendance::exportReport);
    m_header->addAction(m_export);

    m_rate = page.addStat(u"statAttendanceRate"_s, u"Attendance Rate"_s,
                          QIcon::fromTheme(u"view-calendar"_s));
    m_absent =
        page.addStat(u"statAbsentToday"_s, u"Absent Today"_s, QIcon::fromTheme(u"im-user"_s));
    m_late = page.addStat(u"statLateArrivals"_s, u"Late Arrivals"_s, QIcon::fromTheme(u"clock"_s));
    m_marked = page.addStat(u"statRegistersMarked"_s, u"Registers Marked"_s,
                            QIcon::fromTheme(u"view-list-details"_s));
    // These captions are fixed, so they are set once here; recompute() touches only the values.
    m_rate->setSub(u"Students, today"_s);
    m_marked->setSub(u"Streams marked today"_s);

    m_tabs = page.addTabs(u"attendanceTabs"_s, u"Attendance"_s);
    // The tabs are built before recomputeOnChanges() is called, because recompute() writes through
    // the models, stacks and filter boxes that the build methods assign. Those pointers are null
    // until then.
    m_tabs->addTab(buildRegisterTab(), u"Daily Register"_s);
    m_tabs->addTab(buildRecordsTab(), u"Student Records"_s);
    m_tabs->addTab(buildStaffTab(), u"Staff Attendance"_s);
    m_tabs->addTab(buildAbsenceTab(), u"Absence Report"_s);
    // The callback captures only `this`, not the local PageSkeleton, which is gone once the
    // constructor returns.
    page.recomputeOnChanges(m_context.school, [this] { recompute(); });
}

// The register stack gets no stretch of its own, and the stretch at the end of the column takes
// the spare height, so the card stays at the top of the tab. The other three tabs let their
// content fill the height.
QWidget* Attendance::buildRegisterTab() {
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(u"registerTab"_s, &column);
    m_registerCard = new Card(u"Registers — "_s + formatDate(kReferenceDate));
    m_registerCard->setObjectName(u"registersCard"_s);
    m_registers = new RecordTableModel(this);
    QTableView* table = recordTable(m_registers, u"registerTable"_s, u"Registers"_s, true);
    // Columns: Class, Stream, Present, Absent, Late, Rate, Marked By.
    table->setItemDelegate(new RegisterTableDelegate(5, {3}, table));
    m_registerStack = tableOrEmpty(
        table, new EmptyState(QIcon::fromTheme(u"view-calendar"_s), u"No registers marked today"_s,
                              u"Class teachers have not submitted any registers yet."_s));
    m_registerCard->body()->addWidget(m_registerStack);
    column->addWidget(m_registerCard);
    column->addStretch(1);
    return page;
}

QWidget* Attendance::buildRecordsTab() {
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(u"recordsTab"_s, &column);
    m_classFilter = new QComboBox;
    m_classFilter->setObjectName(u"classFilter"_s);
    m_classFilter->setAccessibleName(u"Class"_s);
    m_classFilter->setMinimumWidth(200);
    m_statusFilter = new QComboBox;
    m_statusFilter->setObjectName(u"statusFilter"_s);
    m_statusFilter->setAccessibleName(u"Status"_s);
    m_statusFilter->setMinimumWidth(200);
    // "All statuses" is added without item data. Its currentData() is therefore an invalid variant
    // that turns into an empty string, which applyFilters() reads as no status filter.
    m_statusFilter->addItem(u"All statuses"_s);
    for (const QString& status : statuses())
        m_statusFilter->addItem(attendanceStatusLabel(status), status);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    filters->addWidget(m_classFilter);
    filters->addWidget(m_statusFilter);
    filters->addStretch(1);
    column->addLayout(filters);

    // The model must exist before the filter boxes are connected, since applyFilters() writes to
    // it.
    m_records = new RecordTableModel(this);
    m_recordsStack = tableOrEmpty(
        recordTable(m_records, u"recordsTable"_s, u"Student records"_s, false),
        new EmptyState(QIcon::fromTheme(u"edit-find"_s), u"No records match these filters"_s,
                       u"Try a different class or status."_s));
    column->addWidget(m_recordsStack, 1);
    // Connected last, after the status box has been filled. Adding the first item to an empty
    // combo box changes its current index, which would otherwise call applyFilters() while the tab
    // is still being built.
    connect(m_classFilter, &QComboBox::currentIndexChanged, this, &Attendance::applyFilters);
    connect(m_statusFilter, &QComboBox::currentIndexChanged, this, &Attendance::applyFilters);
    return page;
}

QWidget* Attendance::buildStaffTab() {
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(u"staffAttendanceTab"_s, &column);
    m_staff = new RecordTableModel(this);
    m_staffStack =
        tableOrEmpty(recordTable(m_staff, u"staffAttendanceTable"_s, u"Staff attendance"_s, false),
                     new EmptyState(QIcon::fromTheme(u"user-group-properties"_s),
                                    u"No staff attendance recorded"_s,
                                    u"Staff check-ins for today will appear here."_s));
    column->addWidget(m_staffStack, 1);
    return page;
}

QWidget* Attendance::buildAbsenceTab() {
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(u"absenceTab"_s, &column);
    auto* card = new Card(u"Absent & Excused Students"_s);
    card->setObjectName(u"absenceCard"_s);
    m_absences = new RecordTableModel(this);
    QTableView* table =
        recordTable(m_absences, u"absenceList"_s, u"Absent & Excused Students"_s, false);
    // The rows read as lines of a list, so the column titles given in recompute() are not shown
    // here.
    table->horizontalHeader()->setVisible(false);
    m_absenceStack = tableOrEmpty(table, new EmptyState(QIcon::fromTheme(u"checkmark"_s),
                                                        u"No absences recorded"_s,
                                                        u"Full attendance — nothing to report."_s));
    card->body()->addWidget(m_absenceStack, 1);
    column->addWidget(card, 1);
    return page;
}

// Reloads all four tabs and the stat cards for the current school. The school id is read again on
// each run, so a change of school needs no other state to be reset.
void Attendance::recompute() {
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;

    const QList<DailyRegister> today = todayRegisters(stores, schoolId);
    int absent = 0;
    int late = 0;
    // The cards add up the registers of the day. Two registers with 2 and 3 absent and 1 and 0
    // late give 5 absent and 1 late. With no registers both stay 0.
    for (const DailyRegister& r : today) {
        absent += r.absent;
        late += r.late;
    }
    m_rate->setValue(QString::number(todayAttendanceRate(stores, schoolId)) + u'%');
    m_absent->setValue(QString::number(absent));
    m_late->setValue(QString::number(late));
    m_marked->setValue(QString::number(today.size()));

    using D = DailyRegister;
    // The column order is tied to the RegisterTableDelegate built in buildRegisterTab(): index 3
    // must stay Absent and index 5 must stay Rate. Inserting a column before them means changing
    // the numbers there too.
    m_registers->setRecords<D>(
        today, {
                   textColumn<D>(u"Class"_s, [](const D& r) { return r.className; }),
                   textColumn<D>(u"Stream"_s, [](const D& r) { return r.stream; }),
                   numberColumn<D>(u"Present"_s, [](const D& r) { return r.present; }),
                   numberColumn<D>(u"Absent"_s, [](const D& r) { return r.absent; }),
                   numberColumn<D>(u"Late"_s, [](const D& r) { return r.late; }),
                   textColumn<D>(u"Rate"_s,
                                 [](const D& r) -> QString {
                                     // The percent sign is part of the cell text. The delegate
                                     // strips it to get the bar's length and then draws the text
                                     // with the sign beside the bar.
                                     return QString::number(registerRate(r)) + u'%';
                                 }),
                   textColumn<D>(u"Marked By"_s, [](const D& r) { return r.markedBy; }),
               });
    m_registerStack->setCurrentIndex(today.isEmpty() ? 1 : 0);

    // These three steps depend on their order. refillClasses() collects the class names from
    // m_stored, and applyFilters() then reads both m_stored and the class box as refillClasses()
    // left it.
    m_stored = studentAttendanceRecords(stores, schoolId);
    refillClasses();
    applyFilters();

    using S = StaffAttendanceRecord;
    const QList<S> staff = staffAttendanceToday(stores, schoolId);
    // Check-in, check-out and reason may be missing in a staff record, so they go through orDash()
    // and leave no blank cells.
    m_staff->setRecords<S>(
        staff, {
                   personColumn<S>(u"Staff Member"_s, [](const S& r) { return r.staffName; }),
                   textColumn<S>(u"Department"_s, [](const S& r) { return r.department; }),
                   textColumn<S>(u"Check-in"_s, [](const S& r) { return orDash(r.checkIn); }),
                   textColumn<S>(u"Check-out"_s, [](const S& r) { return orDash(r.checkOut); }),
                   statusColumn<S>(u"Status"_s),
                   textColumn<S>(u"Notes"_s, [](const S& r) { return orDash(r.reason); }),
               });
    m_staffStack->setCurrentIndex(staff.isEmpty() ? 1 : 0);

    using A = StudentAttendanceRecord;
    const QList<A> absences = absenceRecords(stores, schoolId);
    // One line per entry: the name, where and when, the reason, the badge.
    m_absences->setRecords<A>(
        absences,
        {
            personColumn<A>(u"Student"_s, [](const A& r) { return r.studentName; }),
            textColumn<A>(u"Class"_s,
                          [](const A& r) -> QString {
                              // Puts class, stream and date in one cell, for example "Form 2 ·
                              // East — " followed by the formatted date.
                              return r.className + u" · "_s + r.stream + u" — "_s +
                                     formatDate(r.date);
                          }),
            textColumn<A>(u"Reason"_s, [](const A& r) { return r.reason.value_or(QString()); }),
            statusColumn<A>(u"Status"_s),
        });
    m_absenceStack->setCurrentIndex(absences.isEmpty() ? 1 : 0);
}

// Rebuilds the class box from m_stored while keeping the user's choice by name, because the same
// class may sit at another index in the new data.
void Attendance::refillClasses() {
    const QString chosen =
        m_classFilter->currentIndex() > 0 ? m_classFilter->currentText() : QString();
    // Each class is listed once, in the order it first appears in the records; nothing sorts the
    // names.
    QStringList classes;
    for (const StudentAttendanceRecord& r : std::as_const(m_stored))
        if (!classes.contains(r.className))
            classes.append(r.className);
    // Clearing and refilling the box would emit currentIndexChanged several times and run
    // applyFilters() on a half-filled box. Signals stay blocked until the method returns, so the
    // caller has to filter afterwards, as recompute() does.
    const QSignalBlocker quiet(m_classFilter);
    m_classFilter->clear();
    m_classFilter->addItem(u"All classes"_s);
    m_classFilter->addItems(classes);
    // A class the new data no longer has falls back to all.
    m_classFilter->setCurrentIndex(
        chosen.isEmpty() ? 0 : std::max(0, int(classes.indexOf(chosen)) + 1));
}

// Rebuilds m_visible from m_stored and shows it. It runs on a change in either filter box and at
// the end of the student part of recompute(), and it never goes back to the stores.
void Attendance::applyFilters() {
    // Index 0 is "All classes" and -1 means an empty box; both give an empty name, which lets each
    // class through. Testing the index keeps the "All classes" text from being taken for a class
    // name.
    const QString className =
        m_classFilter->currentIndex() > 0 ? m_classFilter->currentText() : QString();
    const QString status = m_statusFilter->currentData().toString();
    m_visible.clear();
    // An empty filter passes everything and the two are combined with "and". With class "Form 2"
    // and status "absent", a late Form 2 record is dropped and so is an absent Form 1 record. The
    // stored order is kept.
    for (const StudentAttendanceRecord& r : std::as_const(m_stored))
        if ((className.isEmpty() || r.className == className) &&
            (status.isEmpty() || r.status == status))
            m_visible.append(r);

    using A = StudentAttendanceRecord;
    m_records->setRecords<A>(
        m_visible,
        {
            personColumn<A>(u"Student"_s, [](const A& r) { return r.studentName; }),
            textColumn<A>(u"Class"_s,
                          [](const A& r) -> QString { return r.className + u" · "_s + r.stream; }),
            textColumn<A>(u"Date"_s, [](const A& r) { return formatDate(r.date); }),
            statusColumn<A>(u"Status"_s),
            textColumn<A>(u"Notes"_s, [](const A& r) { return orDash(r.reason); }),
        });
    m_recordsStack->setCurrentIndex(m_visible.isEmpty() ? 1 : 0);
}

// Joins the school id and the raw kReferenceDate, not the formatted date of the headings, and
// passes the whole name through safeFileName().
QString Attendance::exportFileName() const {
    return safeFileName(u"attendance-"_s + m_context.school.school().id + u'-' + kReferenceDate +
                        u".csv"_s);
}

// The order here must match the values appended in exportRows(), since the two are joined by
// position alone.
QStringList Attendance::exportHeader() {
    return {u"Date"_s, u"Student"_s, u"Class"_s, u"Stream"_s, u"Status"_s, u"Reason"_s};
}

// Reads the stores directly, so neither filter affects the result. Status is written as the raw
// key, "absent" and not "Absent", and a missing reason becomes an empty field instead of the dash
// shown on screen.
QList<QVariantList> Attendance::exportRows() const {
    QList<QVariantList> rows;
    for (const StudentAttendanceRecord& r :
         studentAttendanceRecords(m_context.stores, m_context.school.school().id))
        rows.append(
            {r.date, r.studentName, r.className, r.stream, r.status, r.reason.value_or(QString())});
    return rows;
}

void Attendance::exportReport() {
    // The rows are fetched once and used for both the file and the count in the toast, so the two
    // numbers agree.
    const QList<QVariantList> rows = exportRows();
    // When downloadCsv() returns false the method ends without a toast; the success message
    // depends on a true result.
    if (!downloadCsv(this, exportFileName(), exportHeader(), rows))
        return;
    m_context.toasts.success(u"Absence report exported"_s,
                             QString::number(rows.size()) +
                                 u" attendance records exported as CSV."_s);
}

} // namespace kitabora
