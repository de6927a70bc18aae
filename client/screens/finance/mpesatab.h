#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kitabora {

struct AppContext;
class EmptyState;
class MpesaMatchDialog;
class RecordTableModel;
class StatCard;

// The paybill feed against the register: the queue of unmatched payments
// with the best suggestion for each, auto-match, the match dialog, the whole
// feed, and the statement import for payments the confirmations missed.
class MpesaTab : public QWidget {
    Q_OBJECT
public:
    explicit MpesaTab(AppContext& context, QWidget* parent = nullptr);
    void recompute();

    MpesaMatchDialog* matchDialog();
    QLineEdit* search() const { return m_search; }
    QTableView* queueTable() const { return m_queue; }
    // Reads the statement at `path` and imports it, with a progress dialog.
    void importStatement(const QString& path);

private:
    void recomputeQueue();
    void chooseStatement();

    AppContext& m_context;
    StatCard* m_unmatched = nullptr;
    StatCard* m_oldest = nullptr;
    StatCard* m_matched = nullptr;
    StatCard* m_feedItems = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_autoMatch = nullptr;
    QPushButton* m_import = nullptr;
    RecordTableModel* m_queueModel = nullptr;
    QTableView* m_queue = nullptr;
    QStackedWidget* m_queueStack = nullptr;
    EmptyState* m_queueEmpty = nullptr;
    RecordTableModel* m_feedModel = nullptr;
    QTableView* m_feed = nullptr;
    MpesaMatchDialog* m_dialog = nullptr;
};

} // namespace kitabora
