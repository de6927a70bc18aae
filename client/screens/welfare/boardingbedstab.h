#pragma once

#include "core/welfare/boardingregister.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace kitabora {

struct AppContext;
class Card;
class FlowLayout;
class RecordTableModel;

// Who sleeps where: the boarders still waiting for a bed, then every
// allocation with a Move button that turns into the choice of dormitory.
class BoardingBedsTab : public QWidget {
    Q_OBJECT
public:
    explicit BoardingBedsTab(AppContext& context, QWidget* parent = nullptr);

    void recompute(const QString& schoolId);
    // The allocations the search keeps, in store order.
    const QList<BedAllocation>& listed() const { return m_listed; }
    const QList<Student>& awaiting() const { return m_awaiting; }
    // Puts the boarder's row in move mode (one row at a time); its select,
    // or nothing when the boarder is not listed.
    QComboBox* startMove(const QString& studentId);
    QString moving() const { return m_moving; }

private:
    void applySearch();
    void placeMoveCells();
    void chooseDormitory(const QString& studentId, const QString& dormitoryId);

    AppContext& m_context;
    QString m_schoolId;
    QList<BedAllocation> m_allocations;
    QList<BedAllocation> m_listed;
    QList<Student> m_awaiting;
    QHash<QString, QString> m_dormitoryNames;
    QString m_moving; // the student whose row shows the select
    QLineEdit* m_search;
    Card* m_awaitingCard;
    QWidget* m_awaitingBadges;
    FlowLayout* m_awaitingFlow;
    QStackedWidget* m_stack;
    QTableView* m_table;
    RecordTableModel* m_model;
};

} // namespace kitabora
