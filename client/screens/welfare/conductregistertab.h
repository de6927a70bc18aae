#pragma once

#include "client/screens/welfare/conductview.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace kitabora {

class RecordTableModel;

// "Register": the searched records in view, the first 100 of them.
class ConductRegisterTab : public QWidget {
    Q_OBJECT
public:
    explicit ConductRegisterTab(QWidget* parent = nullptr);

    void setView(const ConductView& view);
    // The records the search keeps, store order.
    const QList<ConductRecord>& searched() const { return m_searched; }
    // The rows listed (at most 100).
    int listedRows() const;

    static constexpr int kMaxRows = 100;

Q_SIGNALS:
    void searchChanged();
    void studentChosen(const QString& studentId);

private:
    void applySearch();

    QLineEdit* m_search;
    QStackedWidget* m_stack;
    QTableView* m_table;
    RecordTableModel* m_model;
    QLabel* m_more;
    QList<ConductRecord> m_records;
    QList<ConductRecord> m_searched;
};

} // namespace kitabora
