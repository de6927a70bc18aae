#pragma once

#include "core/people/staff.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QModelIndex;
class QStackedWidget;
class QTabWidget;

namespace kitabora {

struct AppContext;
class PageHeader;
class RecordTableModel;
class StatCard;

// The school's teaching and support staff with their leave requests.
// Read-only: nothing is edited here and nothing is sent to the service.
class Staff : public QWidget {
    Q_OBJECT
public:
    explicit Staff(AppContext& context, QWidget* parent = nullptr);

    // The staff shown in the directory now, in table order.
    const QList<StaffMember>& visibleStaff() const { return m_visible; }
    void openStaffDialog(const StaffMember& member);

private:
    QWidget* buildDirectoryTab();
    QWidget* buildLeaveTab();

    // Everything is read again from the stores.
    void recompute();
    void refillDepartments();
    void applyFilters();
    void fillLeaveRequests();
    void onRowClicked(const QModelIndex& index);

    AppContext& m_context;
    PageHeader* m_header = nullptr;
    StatCard* m_total = nullptr;
    StatCard* m_tsc = nullptr;
    StatCard* m_onLeave = nullptr;
    StatCard* m_pending = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_department = nullptr;
    QStackedWidget* m_directoryStack = nullptr;
    RecordTableModel* m_directory = nullptr;
    QStackedWidget* m_leaveStack = nullptr;
    RecordTableModel* m_leave = nullptr;
    QList<StaffMember> m_staff;
    QList<StaffMember> m_visible;
};

} // namespace kitabora
