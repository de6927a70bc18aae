#pragma once

#include <QDialog>

class QLabel;

namespace kitabora {

// Shows a one-time password the service has just made: the only time it
// is ever shown. It is held by this dialog alone and goes with it.
class OneTimePasswordDialog : public QDialog {
    Q_OBJECT
public:
    OneTimePasswordDialog(const QString& accountName, const QString& password,
                          QWidget* parent = nullptr);
    QLabel* passwordLabel() const { return m_password; }

private:
    QLabel* m_password;
};

} // namespace kitabora
