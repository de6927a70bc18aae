#pragma once

#include <QWidget>

class QGridLayout;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace kitabora {

struct AppContext;
class RecordTableModel;
class StatCard;

// The schools held by the store and, for the current school, its calendar,
// departments, classes and streams. Read-only.
class Schools : public QWidget {
    Q_OBJECT
public:
    explicit Schools(AppContext& context, QWidget* parent = nullptr);

private:
    QWidget* buildAllSchoolsTab();
    QWidget* buildYearsTab();
    QWidget* buildDepartmentsTab();
    QWidget* buildClassesTab();

    // Everything shown is read again from the stores.
    void recompute();
    void fillSchoolCards();
    void fillCalendar();

    AppContext& m_context;
    StatCard* m_schoolCount = nullptr;
    StatCard* m_campusCount = nullptr;
    StatCard* m_classCount = nullptr;
    StatCard* m_yearCount = nullptr;
    QTabWidget* m_tabs = nullptr;
    QGridLayout* m_schoolGrid = nullptr;
    QVBoxLayout* m_yearList = nullptr;
    QVBoxLayout* m_termList = nullptr;
    QStackedWidget* m_departmentStack = nullptr;
    RecordTableModel* m_departments = nullptr;
    RecordTableModel* m_classes = nullptr;
    RecordTableModel* m_streams = nullptr;
};

} // namespace kitabora
