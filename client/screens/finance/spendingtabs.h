#pragma once

#include <QObject>

class QStackedWidget;
class QWidget;

namespace kitabora {

struct AppContext;
class RecordTableModel;

// The "Expenses" and "Scholarships" pages: read-only lists of what the
// school spends and of the awards its students hold.
class SpendingTabs : public QObject {
    Q_OBJECT
public:
    explicit SpendingTabs(AppContext& context, QObject* parent = nullptr);

    QWidget* expenses() const { return m_expensesPage; }
    QWidget* scholarships() const { return m_scholarshipsPage; }
    void recompute();

private:
    AppContext& m_context;
    QWidget* m_expensesPage = nullptr;
    QWidget* m_scholarshipsPage = nullptr;
    RecordTableModel* m_expenses = nullptr;
    RecordTableModel* m_scholarships = nullptr;
    QStackedWidget* m_expensesStack = nullptr;
    QStackedWidget* m_scholarshipsStack = nullptr;
};

} // namespace kitabora
