#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kitabora {

struct AppContext;

// Signs one boarder out: whom, when they leave and are due back, and why,
// authorised by the acting member of staff.
class SignOutDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignOutDialog(AppContext& context, QWidget* parent = nullptr);

    QComboBox* studentSelect() const { return m_student; }
    QLineEdit* leaving() const { return m_outAt; }
    QLineEdit* expectedBack() const { return m_expectedBack; }
    QPlainTextEdit* reason() const { return m_reason; }
    QPushButton* signOutButton() const { return m_submit; }
    QLabel* authorisedLine() const { return m_authorised; }

    // The boarders who may leave now, keeping the chosen one while listed.
    void refillStudents();
    // Back to an empty form with the default times.
    void resetForm();
    // Signs the chosen boarder out; false when nothing was done.
    bool submit();

private:
    void updateButton();

    AppContext& m_context;
    QComboBox* m_student;
    QLineEdit* m_outAt;
    QLineEdit* m_expectedBack;
    QPlainTextEdit* m_reason;
    QLabel* m_authorised;
    QPushButton* m_submit;
};

} // namespace kitabora
