#pragma once

#include "client/screens/welfare/conductview.h"

#include <QWidget>

class QComboBox;
class QTabWidget;

namespace kitabora {

struct AppContext;
class Card;
class ConductNotificationsTab;
class ConductRegisterTab;
class ConductStudentDialog;
class ConductTrendsTab;
class PageHeader;
class StatCard;

// The school's discipline and merit register, its trends and the guardian
// notices still to be sent, for the students the acting user may view.
class Conduct : public QWidget {
    Q_OBJECT
public:
    explicit Conduct(AppContext& context, QWidget* parent = nullptr);

    const ConductView& view() const { return m_view; }
    ConductRegisterTab* registerTab() const { return m_register; }
    ConductTrendsTab* trendsTab() const { return m_trends; }
    ConductNotificationsTab* notificationsTab() const { return m_notifications; }
    // The student's dialog; nothing when the student is not in scope.
    ConductStudentDialog* openStudent(const QString& studentId);

private:
    void recompute();
    void refillClasses();
    void updateIncidentSub();

    AppContext& m_context;
    ConductView m_view;
    PageHeader* m_header = nullptr;
    QComboBox* m_class = nullptr;
    StatCard* m_incidents = nullptr;
    StatCard* m_merits = nullptr;
    StatCard* m_involved = nullptr;
    StatCard* m_pending = nullptr;
    QWidget* m_stats = nullptr;
    QTabWidget* m_tabs = nullptr;
    Card* m_noScope = nullptr;
    ConductRegisterTab* m_register = nullptr;
    ConductTrendsTab* m_trends = nullptr;
    ConductNotificationsTab* m_notifications = nullptr;
};

} // namespace kitabora
