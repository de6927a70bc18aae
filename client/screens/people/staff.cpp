/*
 * Shows a school's staff in two tabs, a filterable directory and a list of leave requests, below
 * four summary figures. recompute is the hub: it copies the staff from the stores into m_staff,
 * sets the figures, then refills the department list and both tables. Typing a search or choosing
 * a department runs applyFilters alone, which works from that copy and leaves the matches in
 * m_visible. A click on a directory row is turned back into a record through m_visible and opens a
 * StaffDialog. Both tabs must be built before recompute runs, because it writes to widgets they
 * create.
 */
#include "client/screens/people/staff.h"

#include "client/frame/appcontext.h"
#include "client/screens/people/staffdialog.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Any status other than "active" reads as On Leave, so a new status value needs its own case here.
QString statusLabel(const StaffMember& m) {
    return m.status == u"active" ? u"Active"_s : u"On Leave"_s;
}

// Only the first letter changes: "pending" becomes "Pending", and empty text comes back as it is.
QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Only the record's fields are lowered here, so the caller must pass a needle that is already in
// lower case. One matching field is enough.
bool matchesSearch(const StaffMember& m, const QString& needle) {
    // The search text is taken as typed: a trailing space is part of it.
    return m.name.toLower().contains(needle) || m.position.toLower().contains(needle) ||
           m.staffNo.toLower().contains(needle);
}

// The table is created without a parent; the caller hands it to a stacked widget, which takes
// ownership.
QTableView* recordTable(RecordTableModel* model, const QString& objectName, const QString& name,
                        bool fitsRows) {
    auto* table = new QTableView;
    setUpRecordTable(table, model, objectName, name, fitsRows);
    return table;
}

} // namespace

Staff::Staff(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"staffScreen"_s);
    PageSkeleton page(this, u"Staff"_s);
    m_header = page.header();
    m_total = page.addStat(u"statTotalStaff"_s, u"Total Staff"_s,
                           QIcon::fromTheme(u"user-group-properties"_s));
    m_tsc = page.addStat(u"statTscEmployed"_s, u"TSC Employed"_s,
                         QIcon::fromTheme(u"view-certificate"_s));
    m_onLeave = page.addStat(u"statOnLeave"_s, u"On Leave"_s, QIcon::fromTheme(u"im-user"_s));
    m_pending = page.addStat(u"statPendingLeave"_s, u"Pending Leave Requests"_s,
                             QIcon::fromTheme(u"view-calendar"_s));
    m_tabs = page.addTabs(u"staffTabs"_s, u"Staff"_s);
    m_tabs->addTab(buildDirectoryTab(), u"Directory"_s);
    m_tabs->addTab(buildLeaveTab(), u"Leave Requests"_s);
    // Hooked up last, since recompute uses the header, the cards and the widgets of both tabs.
    page.recomputeOnChanges(m_context.school, [this] { recompute(); });
}

QWidget* Staff::buildDirectoryTab() {
    auto* page = new QWidget;
    page->setObjectName(u"directoryTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);

    m_search = new QLineEdit;
    m_search->setObjectName(u"staffSearch"_s);
    m_search->setAccessibleName(u"Search staff"_s);
    m_search->setPlaceholderText(u"Search by name, position or staff number..."_s);
    m_search->setClearButtonEnabled(true);
    m_department = new QComboBox;
    m_department->setObjectName(u"departmentFilter"_s);
    m_department->setAccessibleName(u"Department"_s);
    m_department->setMinimumWidth(220);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    // The stretches 2, 1 and 1 give the search field about half of the row, and the department
    // list and the blank space about a quarter each.
    filters->addWidget(m_search, 2);
    filters->addWidget(m_department, 1);
    filters->addStretch(1);
    column->addLayout(filters);

    // The screen owns the model, as a Qt view does not own the model it shows.
    m_directory = new RecordTableModel(this);
    QTableView* table = recordTable(m_directory, u"staffTable"_s, u"Staff directory"_s, false);
    table->setCursor(Qt::PointingHandCursor);
    // Both signals are needed: activated also covers the keyboard. A double click can raise both
    // for one row, which openStaffDialog has to absorb.
    connect(table, &QTableView::clicked, this, &Staff::onRowClicked);
    connect(table, &QTableView::activated, this, &Staff::onRowClicked);

    // The order of the pages matters: applyFilters picks them by number, 0 for the table and 1 for
    // the empty message.
    m_directoryStack = new QStackedWidget;
    m_directoryStack->addWidget(table);
    m_directoryStack->addWidget(new EmptyState(
        QIcon::fromTheme(u"user-group-properties"_s), u"No staff match these filters"_s,
        u"Try a different department or clear the search field."_s));
    column->addWidget(m_directoryStack, 1);

    connect(m_search, &QLineEdit::textChanged, this, &Staff::applyFilters);
    connect(m_department, &QComboBox::currentIndexChanged, this, &Staff::applyFilters);
    return page;
}

QWidget* Staff::buildLeaveTab() {
    auto* page = new QWidget;
    page->setObjectName(u"leaveTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);

    auto* card = new Card(u"Leave Requests"_s);
    m_leave = new RecordTableModel(this);
    QTableView* table = recordTable(m_leave, u"leaveTable"_s, u"Leave Requests"_s, true);
    // Same page order as in the directory: fillLeaveRequests shows 0 for the table and 1 for the
    // empty message.
    m_leaveStack = new QStackedWidget;
    m_leaveStack->addWidget(table);
    m_leaveStack->addWidget(new EmptyState(QIcon::fromTheme(u"view-calendar"_s),
                                           u"No leave requests"_s,
                                           u"Staff leave applications will appear here."_s));
    card->body()->addWidget(m_leaveStack);
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

void Staff::recompute() {
    const School school = m_context.school.school();
    m_header->setDescription(u"Teaching and support staff — "_s + school.name);
    // Kept as a member so that a change of filter can go through the staff again without another
    // read of the stores.
    m_staff = staffOf(m_context.stores, school.id);
    const QList<LeaveRequest> requests = leaveRequestsOf(m_context.stores, school.id);

    // Counts the entries that satisfy the test and returns the number as text for a card. It is
    // generic because it serves both the staff and the leave requests.
    const auto count = [](const auto& list, auto keep) {
        return QString::number(std::count_if(list.cbegin(), list.cend(), keep));
    };
    m_total->setValue(QString::number(m_staff.size()));
    m_tsc->setValue(
        count(m_staff, [](const StaffMember& m) { return m.employmentType == u"TSC"; }));
    m_onLeave->setValue(
        count(m_staff, [](const StaffMember& m) { return m.status == u"on-leave"; }));
    m_pending->setValue(
        count(requests, [](const LeaveRequest& r) { return r.status == u"pending"; }));

    // The order matters: applyFilters reads the selected department, so the list must be settled
    // first. The refill blocks the combo box's signals, so the directory changes only through the
    // explicit call that follows.
    refillDepartments();
    applyFilters();
    fillLeaveRequests();
}

void Staff::refillDepartments() {
    // The choice is remembered by its text, because its position can shift when the list is
    // rebuilt. Index 0 is the "All departments" entry and counts as no choice.
    const QString chosen =
        m_department->currentIndex() > 0 ? m_department->currentText() : QString();
    // Departments keep the order in which they first occur among the staff, each listed once.
    QStringList departments;
    for (const StaffMember& m : std::as_const(m_staff))
        if (!departments.contains(m.department))
            departments.append(m.department);

    // Clearing and filling the combo box changes its current index, and each change would
    // otherwise run applyFilters on a half-built list. The block lasts until the function returns,
    // so it also covers restoring the choice. The entries sit one place after their position in
    // departments: a choice found at position 2 is restored as index 3, and one not found gives -1
    // + 1 = 0.
    const QSignalBlocker quiet(m_department);
    m_department->clear();
    m_department->addItem(u"All departments"_s);
    m_department->addItems(departments);
    // A department that the new data no longer has falls back to all.
    m_department->setCurrentIndex(
        chosen.isEmpty() ? 0 : std::max(0, int(departments.indexOf(chosen)) + 1));
}

void Staff::applyFilters() {
    // Lowered once here, as matchesSearch expects. A blank field matches every member, since any
    // text contains the empty string.
    const QString needle = m_search->text().toLower();
    const QString department =
        m_department->currentIndex() > 0 ? m_department->currentText() : QString();
    // Rebuilt in the order of m_staff. onRowClicked uses a row number as a position in this list,
    // so the list and the table must be filled together.
    m_visible.clear();
    for (const StaffMember& m : std::as_const(m_staff))
        if ((department.isEmpty() || m.department == department) && matchesSearch(m, needle))
            m_visible.append(m);

    using C = StaffMember;
    m_directory->setRecords<C>(
        m_visible, {
                       personColumn<C>(u"Staff Member"_s, [](const C& m) { return m.name; }),
                       textColumn<C>(u"Staff No"_s, [](const C& m) { return m.staffNo; }),
                       textColumn<C>(u"Department"_s, [](const C& m) { return m.department; }),
                       textColumn<C>(u"Position"_s, [](const C& m) { return m.position; }),
                       badgeColumn<C>(
                           u"Employment"_s, [](const C& m) { return m.employmentType; },
                           [](const C&) { return BadgeVariant::Outline; }),
                       badgeColumn<C>(
                           u"Status"_s, [](const C& m) { return statusLabel(m); },
                           [](const C& m) {
                               // Active staff get the neutral badge and all others the outlined
                               // one, the same split as in statusLabel.
                               return m.status == u"active" ? BadgeVariant::Neutral
                                                            : BadgeVariant::Outline;
                           }),
                   });
    m_directoryStack->setCurrentIndex(m_visible.isEmpty() ? 1 : 0);
}

void Staff::fillLeaveRequests() {
    const QList<LeaveRequest> requests =
        leaveRequestsOf(m_context.stores, m_context.school.school().id);
    using L = LeaveRequest;
    m_leave->setRecords<L>(
        requests, {
                      textColumn<L>(u"Staff Member"_s, [](const L& r) { return r.staffName; }),
                      textColumn<L>(u"Type"_s, [](const L& r) { return r.type; }),
                      textColumn<L>(u"Dates"_s,
                                    [](const L& r) {
                                        // With Qt's string builder enabled, joining with + yields
                                        // an expression object; the explicit QString makes the
                                        // lambda return a finished string.
                                        return QString(formatDate(r.startDate) + u" – "_s +
                                                       formatDate(r.endDate));
                                    }),
                      numberColumn<L>(u"Days"_s, [](const L& r) { return r.days; }),
                      textColumn<L>(u"Reason"_s, [](const L& r) { return r.reason; }),
                      badgeColumn<L>(
                          u"Status"_s, [](const L& r) { return capitalised(r.status); },
                          [](const L& r) {
                              // Approved is neutral and rejected is destructive; pending and any
                              // other status fall through to the outline.
                              if (r.status == u"approved")
                                  return BadgeVariant::Neutral;
                              return r.status == u"rejected" ? BadgeVariant::Destructive
                                                             : BadgeVariant::Outline;
                          }),
                  });
    m_leaveStack->setCurrentIndex(requests.isEmpty() ? 1 : 0);
}

void Staff::onRowClicked(const QModelIndex& index) {
    // Ignores an invalid index or a row beyond the current list, which would otherwise read
    // outside m_visible.
    if (index.isValid() && index.row() < m_visible.size())
        openStaffDialog(m_visible.at(index.row()));
}

void Staff::openStaffDialog(const StaffMember& member) {
    // One dialog at a time; a double click must not open the same one twice.
    for (StaffDialog* open : findChildren<StaffDialog*>()) {
        // A closed dialog stays a child until its deferred deletion runs, so the visibility test
        // is needed: without it, reopening the same member at once could find the old dialog and
        // show nothing.
        if (open->isVisible() && open->staffId() == member.id)
            return;
        // A dialog for someone else makes way for the new one.
        open->close();
    }
    // Parented to this screen so that the search through its children above can find it. It
    // deletes itself on closing, and open returns at once instead of waiting for the user.
    auto* dialog = new StaffDialog(member, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kitabora
