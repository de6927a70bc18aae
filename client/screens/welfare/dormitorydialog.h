#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableView;

namespace kitabora {

struct AppContext;
class RecordTableModel;

// One dormitory: who looks after it (changeable), how full it is and who
// sleeps in each bed, with those signed out marked.
class DormitoryDialog : public QDialog {
    Q_OBJECT
public:
    DormitoryDialog(AppContext& context, const QString& dormitoryId, QWidget* parent = nullptr);

    QString dormitoryId() const { return m_dormitoryId; }
    QComboBox* staffSelect() const { return m_staff; }
    QTableView* bedsTable() const { return m_table; }
    // Rereads the dormitory from the stores; closes when it is gone.
    void recompute();

private:
    AppContext& m_context;
    QString m_dormitoryId;
    QString m_schoolId;
    QLabel* m_subtitle;
    QComboBox* m_staff;
    QLabel* m_summary;
    QStackedWidget* m_stack;
    QTableView* m_table;
    RecordTableModel* m_model;
};

} // namespace kitabora
