#pragma once

#include <QWidget>

class QTableView;

namespace kitabora {

struct AppContext;
class Card;
class RecordTableModel;

// Boarders and day scholars per class with the boarding charge of the
// current term and what it brings in.
class BoardingFeesTab : public QWidget {
    Q_OBJECT
public:
    explicit BoardingFeesTab(AppContext& context, QWidget* parent = nullptr);

    void recompute(const QString& schoolId);
    QTableView* table() const { return m_table; }

private:
    AppContext& m_context;
    Card* m_card;
    QTableView* m_table;
    RecordTableModel* m_model;
};

} // namespace kitabora
