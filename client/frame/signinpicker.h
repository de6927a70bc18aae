#pragma once

#include "client/api/apierror.h"
#include "client/frame/passwordprompt.h"
#include "client/session/signinaccounts.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QFrame;
class QPushButton;
class QDialog;
class QSettings;

namespace kitabora {

struct Stores;
class Alert;
class ApiClient;
class UserContext;
class AccessKeyStore;
class PasswordPrompt;

// What an alert says: its title, what went wrong in the user's words, and a
// smaller line for whoever runs the service (rich text, may be empty).
struct AlertContent {
    QString title;
    QString text;
    QString detailHtml;
};

// The sign-in failed: unreachable (status 0, time-outs included) or refused.
AlertContent signInFailure(const ApiError& error, const QString& serviceUrl);
// The service did not list its accounts; the picker shows what it knows.
AlertContent accountsFailure(const ApiError& error, const QString& serviceUrl);

// The sign-in list: one card per school with its accounts. The list comes
// from the school service each time the picker is shown, so it offers every
// school and account whoever signed in last; while the answer is on its way,
// and when the service cannot be reached, it shows what the stores hold.
// Choosing an account signs in as that user (it can be cancelled while it is
// pending); the gate takes over once the sign-in succeeds.
class SignInPicker : public QWidget {
    Q_OBJECT
public:
    SignInPicker(Stores& stores, UserContext& user, ApiClient& api, QWidget* parent = nullptr);

    // Shows the best list at hand and asks the service for the current one.
    void rebuild();
    QString pendingUserId() const { return m_pending; }
    // The account buttons in display order (for the gate's tests and focus).
    QList<QPushButton*> userButtons() const;
    const SignInAccounts& accounts() const { return m_accounts; }
    bool listedByService() const { return m_fromService; }
    bool loadingAccounts() const { return m_loading; }
    Alert* alert() const { return m_alert; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The password dialog of the account being chosen, while it is open.
    PasswordPrompt* passwordPrompt() const { return m_prompt; }
    // Shows the "Connection" button, whose dialog keeps the address in
    // `settings` and the key in `keys`.
    void setConnectionSetup(QSettings* settings, AccessKeyStore* keys,
                            const QString& builtInAddress);
    QPushButton* connectionButton() const { return m_connection; }
    // Opens the Connection dialog (the button's action); it is returned open.
    QDialog* openConnection();

Q_SIGNALS:
    // The service's list arrived, or asking for it failed.
    void accountsLoaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reloadAccounts();
    void showAccounts(const SignInAccounts& accounts);
    void choose(const QString& userId);
    void signInAs(const QString& userId, const std::optional<QString>& password);
    void cancel();
    void retry();
    void updateAlert();
    void updatePending();
    void layOutCards();
    QPushButton* userButton(const SignInAccount& account, QWidget* parent);
    QString accountName(const QString& userId) const;

    Stores& m_stores;
    UserContext& m_user;
    ApiClient& m_api;
    QLabel* m_intro;
    Alert* m_alert;
    QFrame* m_pendingBar;
    QLabel* m_pendingText;
    QPushButton* m_cancel;
    QPushButton* m_connection = nullptr;
    QPointer<PasswordPrompt> m_prompt;
    QSettings* m_settings = nullptr;
    AccessKeyStore* m_keys = nullptr;
    QString m_builtInAddress;
    QWidget* m_cardsHost;
    QGridLayout* m_cards;
    QList<QWidget*> m_cardWidgets;
    SignInAccounts m_accounts;
    bool m_fromService = false;
    bool m_loading = false;
    std::optional<ApiError> m_accountsError;
    quint64 m_accountsRequest = 0;
    QString m_pending;
    QString m_lastChosen;
    int m_columns = 0;
};

} // namespace kitabora
