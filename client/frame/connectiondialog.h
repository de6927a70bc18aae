#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

namespace kitabora {

class AccessKeyStore;
class ApiClient;

// "Connection": where the school service is and the access key it asks
// for. Saving points the client there at once, keeps the address in the
// settings and the key in the keyring; an empty key field keeps the key
// already in use.
class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionDialog(ApiClient& api, QSettings& settings, AccessKeyStore& keys,
                     const QString& builtInAddress, QWidget* parent = nullptr);

    QLineEdit* addressField() const { return m_address; }
    QLineEdit* keyField() const { return m_key; }
    QLineEdit* authorityField() const { return m_authority; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const { return m_error; }

Q_SIGNALS:
    // The client now talks to the saved address with the saved key.
    void connectionSaved();

private:
    void save();
    void showError(const QString& text);

    ApiClient& m_api;
    QSettings& m_settings;
    AccessKeyStore& m_keys;
    QLineEdit* m_address;
    QLineEdit* m_key;
    QLineEdit* m_authority;
    QLabel* m_error;
    QPushButton* m_save;
};

} // namespace kitabora
