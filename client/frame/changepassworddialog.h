#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kitabora {

struct AppContext;

// "Change password", from the user block: the current password and the new
// one twice. The service checks the current one; the fields are cleared as
// soon as the change is sent.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* currentField() const { return m_current; }
    QLineEdit* newField() const { return m_new; }
    QLineEdit* repeatField() const { return m_repeat; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const { return m_error; }

private:
    void save();

    AppContext& m_context;
    QLineEdit* m_current;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
    QLabel* m_error;
    QPushButton* m_save;
};

} // namespace kitabora
