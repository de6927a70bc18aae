#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kitabora {

// Asks for the password of the account chosen on the picker. The password
// leaves this dialog only through passwordEntered, and the field is cleared
// as soon as it has.
class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    PasswordPrompt(const QString& accountName, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* signInButton() const { return m_signIn; }

Q_SIGNALS:
    void passwordEntered(const QString& password);

private:
    void submit();

    QLineEdit* m_field;
    QPushButton* m_signIn;
};

} // namespace kitabora
