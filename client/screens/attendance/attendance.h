#pragma once

#include "core/attendance/attendance.h"

#include <QList>
#include <QVariantList>
#include <QWidget>

class QComboBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kitabora {

struct AppContext;
class Card;
class PageHeader;
class RecordTableModel;
class StatCard;

// The school's daily registers, per-student records, today's staff
// check-ins and absences. Read-only; everything comes from the stores the
// bootstrap filled.
class Attendance : public QWidget {
    Q_OBJECT
public:
    explicit Attendance(AppContext& context, QWidget* parent = nullptr);

    // What "Export Report" writes: every stored record of the school,
    // whatever the filters show.
    QString exportFileName() const;
    static QStringList exportHeader();
    QList<QVariantList> exportRows() const;
    // The student records the filters let through, in table order.
    const QList<StudentAttendanceRecord>& visibleRecords() const { return m_visible; }

private:
    QWidget* buildRegisterTab();
    QWidget* buildRecordsTab();
    QWidget* buildStaffTab();
    QWidget* buildAbsenceTab();

    void recompute();
    void refillClasses();
    void applyFilters();
    void exportReport();

    AppContext& m_context;
    PageHeader* m_header = nullptr;
    QPushButton* m_export = nullptr;
    StatCard* m_rate = nullptr;
    StatCard* m_absent = nullptr;
    StatCard* m_late = nullptr;
    StatCard* m_marked = nullptr;
    QTabWidget* m_tabs = nullptr;
    Card* m_registerCard = nullptr;
    QStackedWidget* m_registerStack = nullptr;
    RecordTableModel* m_registers = nullptr;
    QComboBox* m_classFilter = nullptr;
    QComboBox* m_statusFilter = nullptr;
    QStackedWidget* m_recordsStack = nullptr;
    RecordTableModel* m_records = nullptr;
    QStackedWidget* m_staffStack = nullptr;
    RecordTableModel* m_staff = nullptr;
    QStackedWidget* m_absenceStack = nullptr;
    RecordTableModel* m_absences = nullptr;
    QList<StudentAttendanceRecord> m_stored;
    QList<StudentAttendanceRecord> m_visible;
};

} // namespace kitabora
