#pragma once

#include "core/finance/arrears.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kitabora {

struct AppContext;
class Badge;
class Card;
class RecordTableModel;

// The bursar's working list: this term's collection, arrears by class, one
// line per student owing (filtered by name, class, stream and age), and the
// promises to pay. A line opens the student's statement.
class ArrearsTab : public QWidget {
    Q_OBJECT
public:
    explicit ArrearsTab(AppContext& context, QWidget* parent = nullptr);
    void recompute();

    const QList<ArrearsLine>& visibleLines() const { return m_visible; }
    void openStudent(const ArrearsLine& line);

    // The lines ticked for a fee reminder: only those that pass the current
    // filters count, though a tick survives a filter change.
    void setSelected(const QString& studentId, bool on);
    void toggleAllVisible();
    QStringList countedSelection() const;
    void sendReminder();

private:
    void fillStats(const ArrearsSummary& summary);
    void fillClasses();
    void refillClassFilter();
    void refillStreamFilter();
    void applyFilters();
    void fillPromises();
    void onRowClicked(const QModelIndex& index);
    void showSelection();

    AppContext& m_context;
    QHBoxLayout* m_stats = nullptr;
    QVBoxLayout* m_classRows = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_stream = nullptr;
    QComboBox* m_age = nullptr;
    RecordTableModel* m_model = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_clearanceNote = nullptr;
    Card* m_promisesCard = nullptr;
    Badge* m_brokenBadge = nullptr;
    RecordTableModel* m_promises = nullptr;
    QStackedWidget* m_promisesStack = nullptr;
    QList<ArrearsLine> m_lines;
    QList<ArrearsLine> m_visible;
    QSet<QString> m_selected;
    QWidget* m_bar = nullptr;
    QLabel* m_barText = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace kitabora
