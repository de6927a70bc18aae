#pragma once

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kitabora {

struct AppContext;
class RecordTableModel;

// One student's account from the arrears list: what they owe (or hold as
// credit), the running-balance statement, their promises to pay and a form
// to record a new one. Redrawn whenever the books change while it is open.
class StudentFinanceDialog : public QDialog {
    Q_OBJECT
public:
    StudentFinanceDialog(AppContext& context, const QString& studentId, QWidget* parent = nullptr);

    const QString& studentId() const { return m_studentId; }
    QLineEdit* promiseAmount() const { return m_amount; }
    QDateEdit* promiseDate() const { return m_date; }
    QPlainTextEdit* promiseNote() const { return m_note; }
    QPushButton* recordPromiseButton() const { return m_record; }

private:
    void recompute();
    void updateForm();
    void recordPromise();

    AppContext& m_context;
    const QString m_studentId;
    QVBoxLayout* m_account = nullptr; // rebuilt on every change
    RecordTableModel* m_statement = nullptr;
    QLineEdit* m_amount = nullptr;
    QDateEdit* m_date = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QPushButton* m_record = nullptr;
};

} // namespace kitabora
