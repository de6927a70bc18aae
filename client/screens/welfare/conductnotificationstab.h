#pragma once

#include "client/screens/welfare/conductview.h"

#include <QWidget>

class QStackedWidget;
class QTableView;

namespace kitabora {

struct AppContext;
class RecordTableModel;

// "Notifications": records flagged for the guardian and not yet sent, of the
// students in scope, whatever the class filter.
class ConductNotificationsTab : public QWidget {
    Q_OBJECT
public:
    explicit ConductNotificationsTab(AppContext& context, QWidget* parent = nullptr);

    void setView(const ConductView& view, const QList<ConductRecord>& pending);
    const QList<ConductRecord>& pending() const { return m_pending; }

private:
    AppContext& m_context;
    QList<ConductRecord> m_pending;
    QStackedWidget* m_stack;
    QTableView* m_table;
    RecordTableModel* m_model;
};

} // namespace kitabora
