#include "client/screens/people/staff.h"

#include "client/frame/appcontext.h"
#include "client/screens/people/staffdialog.h"
#include "client/widgets/tablecells.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QApplication>
#include <algorithm>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr int kEmploymentColumn = 4;
constexpr int kStatusColumn = 5;
constexpr int kLeaveStatusColumn = 5;

QString statusLabel(const StaffMember& m)
{
    return m.status == u"active" ? u"Active"_s : u"On Leave"_s;
}

QString capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

bool matchesSearch(const StaffMember& m, const QString& needle)
{
    // The search text is taken as typed: a trailing space is part of it.
    return m.name.toLower().contains(needle) || m.position.toLower().contains(needle)
        || m.staffNo.toLower().contains(needle);
}

QTableView* recordTable(RecordTableModel* model, const QString& objectName, const QString& name,
                        bool fitsRows)
{
    auto* table = new QTableView;
    setUpRecordTable(table, model, objectName, name, fitsRows);
    return table;
}

} // namespace

Staff::Staff(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_header(new PageHeader(u"Staff"_s, {}))
    , m_total(new StatCard(u"Total Staff"_s, {}, QIcon::fromTheme(u"user-group-properties"_s)))
    , m_tsc(new StatCard(u"TSC Employed"_s, {}, QIcon::fromTheme(u"view-certificate"_s)))
    , m_onLeave(new StatCard(u"On Leave"_s, {}, QIcon::fromTheme(u"im-user"_s)))
    , m_pending(new StatCard(u"Pending Leave Requests"_s, {}, QIcon::fromTheme(u"view-calendar"_s)))
    , m_tabs(new QTabWidget)
{
    setObjectName(u"staffScreen"_s);
    m_total->setObjectName(u"statTotalStaff"_s);
    m_tsc->setObjectName(u"statTscEmployed"_s);
    m_onLeave->setObjectName(u"statOnLeave"_s);
    m_pending->setObjectName(u"statPendingLeave"_s);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_header);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(16);
    for (StatCard* card : {m_total, m_tsc, m_onLeave, m_pending})
        stats->addWidget(card, 1);
    column->addLayout(stats);

    m_tabs->setObjectName(u"staffTabs"_s);
    m_tabs->setAccessibleName(u"Staff"_s);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(buildDirectoryTab(), u"Directory"_s);
    m_tabs->addTab(buildLeaveTab(), u"Leave Requests"_s);
    column->addWidget(m_tabs, 1);

    connect(&m_context.school, &SchoolContext::schoolChanged, this, &Staff::recompute);
    connect(&m_context.school, &SchoolContext::dataVersionChanged, this, &Staff::recompute);
    recompute();
}

QWidget* Staff::buildDirectoryTab()
{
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
    filters->addWidget(m_search, 2);
    filters->addWidget(m_department, 1);
    filters->addStretch(1);
    column->addLayout(filters);

    m_directory = new RecordTableModel(this);
    QTableView* table = recordTable(m_directory, u"staffTable"_s, u"Staff directory"_s, false);
    table->setCursor(Qt::PointingHandCursor);
    table->setItemDelegateForColumn(kEmploymentColumn, new BadgeDelegate(
        [](const QModelIndex&) { return BadgeVariant::Outline; }, table));
    table->setItemDelegateForColumn(kStatusColumn, new BadgeDelegate([](const QModelIndex& index) {
        return index.data().toString() == u"Active" ? BadgeVariant::Neutral : BadgeVariant::Outline;
    }, table));
    connect(table, &QTableView::clicked, this, &Staff::onRowClicked);
    connect(table, &QTableView::activated, this, &Staff::onRowClicked);

    m_directoryStack = new QStackedWidget;
    m_directoryStack->addWidget(table);
    m_directoryStack->addWidget(new EmptyState(QIcon::fromTheme(u"user-group-properties"_s),
                                               u"No staff match these filters"_s,
                                               u"Try a different department or clear the search field."_s));
    column->addWidget(m_directoryStack, 1);

    connect(m_search, &QLineEdit::textChanged, this, &Staff::applyFilters);
    connect(m_department, &QComboBox::currentIndexChanged, this, &Staff::applyFilters);
    return page;
}

QWidget* Staff::buildLeaveTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"leaveTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);

    auto* card = new Card(u"Leave Requests"_s);
    m_leave = new RecordTableModel(this);
    QTableView* table = recordTable(m_leave, u"leaveTable"_s, u"Leave Requests"_s, true);
    table->setItemDelegateForColumn(kLeaveStatusColumn, new BadgeDelegate([](const QModelIndex& index) {
        const QString status = index.data().toString();
        if (status == u"Approved")
            return BadgeVariant::Neutral;
        return status == u"Rejected" ? BadgeVariant::Destructive : BadgeVariant::Outline;
    }, table));
    m_leaveStack = new QStackedWidget;
    m_leaveStack->addWidget(table);
    m_leaveStack->addWidget(new EmptyState(QIcon::fromTheme(u"view-calendar"_s), u"No leave requests"_s,
                                           u"Staff leave applications will appear here."_s));
    card->body()->addWidget(m_leaveStack);
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

void Staff::recompute()
{
    const School school = m_context.school.school();
    m_header->setDescription(u"Teaching and support staff — "_s + school.name);
    m_staff = staffOf(m_context.stores, school.id);
    const QList<LeaveRequest> requests = leaveRequestsOf(m_context.stores, school.id);

    const auto count = [](const auto& list, auto keep) {
        return QString::number(std::count_if(list.cbegin(), list.cend(), keep));
    };
    m_total->setValue(QString::number(m_staff.size()));
    m_tsc->setValue(count(m_staff, [](const StaffMember& m) { return m.employmentType == u"TSC"; }));
    m_onLeave->setValue(count(m_staff, [](const StaffMember& m) { return m.status == u"on-leave"; }));
    m_pending->setValue(count(requests, [](const LeaveRequest& r) { return r.status == u"pending"; }));

    refillDepartments();
    applyFilters();
    fillLeaveRequests();
}

void Staff::refillDepartments()
{
    const QString chosen = m_department->currentIndex() > 0 ? m_department->currentText() : QString();
    QStringList departments;
    for (const StaffMember& m : std::as_const(m_staff))
        if (!departments.contains(m.department))
            departments.append(m.department);

    const QSignalBlocker quiet(m_department);
    m_department->clear();
    m_department->addItem(u"All departments"_s);
    m_department->addItems(departments);
    // A department that the new data no longer has falls back to all.
    m_department->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, int(departments.indexOf(chosen)) + 1));
}

void Staff::applyFilters()
{
    const QString needle = m_search->text().toLower();
    const QString department = m_department->currentIndex() > 0 ? m_department->currentText() : QString();
    m_visible.clear();
    for (const StaffMember& m : std::as_const(m_staff))
        if ((department.isEmpty() || m.department == department) && matchesSearch(m, needle))
            m_visible.append(m);

    const QColor primary = palette().color(QPalette::Highlight);
    const qreal dpr = devicePixelRatioF();
    using C = StaffMember;
    m_directory->setRecords<C>(m_visible, {
        column<C>(u"Staff Member"_s, [](const C& m) { return m.name; }, Qt::AlignLeft | Qt::AlignVCenter,
                  [primary, dpr](const C& m) { return initialsPixmap(initials(m.name), 28, primary, dpr); }),
        column<C>(u"Staff No"_s, [](const C& m) { return m.staffNo; }),
        column<C>(u"Department"_s, [](const C& m) { return m.department; }),
        column<C>(u"Position"_s, [](const C& m) { return m.position; }),
        column<C>(u"Employment"_s, [](const C& m) { return m.employmentType; }),
        column<C>(u"Status"_s, [](const C& m) { return statusLabel(m); }),
    });
    m_directoryStack->setCurrentIndex(m_visible.isEmpty() ? 1 : 0);
}

void Staff::fillLeaveRequests()
{
    const QList<LeaveRequest> requests = leaveRequestsOf(m_context.stores, m_context.school.school().id);
    using L = LeaveRequest;
    m_leave->setRecords<L>(requests, {
        column<L>(u"Staff Member"_s, [](const L& r) { return r.staffName; }),
        column<L>(u"Type"_s, [](const L& r) { return r.type; }),
        column<L>(u"Dates"_s, [](const L& r) {
            return QString(formatDate(r.startDate) + u" – "_s + formatDate(r.endDate));
        }),
        column<L>(u"Days"_s, [](const L& r) { return r.days; }, Qt::AlignRight | Qt::AlignVCenter),
        column<L>(u"Reason"_s, [](const L& r) { return r.reason; }),
        column<L>(u"Status"_s, [](const L& r) { return capitalised(r.status); }),
    });
    m_leaveStack->setCurrentIndex(requests.isEmpty() ? 1 : 0);
}

void Staff::onRowClicked(const QModelIndex& index)
{
    if (index.isValid() && index.row() < m_visible.size())
        openStaffDialog(m_visible.at(index.row()));
}

void Staff::openStaffDialog(const StaffMember& member)
{
    // One dialog at a time; a double click must not open the same one twice.
    for (StaffDialog* open : findChildren<StaffDialog*>()) {
        if (open->isVisible() && open->staffId() == member.id)
            return;
        open->close();
    }
    auto* dialog = new StaffDialog(member, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kitabora
