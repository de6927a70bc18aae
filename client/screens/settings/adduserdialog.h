#pragma once

#include "core/access/users.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kitabora {

struct Stores;

// "Add user": name, e-mail, phone, role and, for staff, the stream they are
// class teacher of. Checked with the same rules the service applies.
class AddUserDialog : public QDialog {
    Q_OBJECT
public:
    AddUserDialog(const Stores& stores, const QString& schoolId, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* phoneField() const { return m_phone; }
    QComboBox* roleSelect() const { return m_role; }
    QComboBox* streamSelect() const { return m_stream; }
    QPushButton* addButton() const { return m_add; }
    QLabel* errorLabel() const { return m_error; }

Q_SIGNALS:
    // A valid account (without id or status yet).
    void accountEntered(const AppUser& account);

private:
    void submit();

    const Stores& m_stores;
    QString m_schoolId;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QComboBox* m_role;
    QComboBox* m_stream;
    QLabel* m_error;
    QPushButton* m_add;
};

} // namespace kitabora
