#pragma once

#include "client/api/accesskeystore.h"

#include <QString>
#include <QWidget>
#include <memory>

class QSettings;

namespace kitabora {

struct Stores;
struct AppContext;
class ApiClient;
class UserContext;
class SchoolContext;
class Router;
class Toasts;
class Changes;
class ScreenRegistry;
class Gate;

// The whole client in one window: the stores, the service client, the user
// and school contexts, navigation, toasts and the gate. The shell creates
// one; tests create their own with their service's URL and a settings file.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // `settings` holds the remembered sign-in and the connection chosen in the
    // Connection dialog; none means the user's own settings of this
    // application. `keys` keeps the access key between starts (the keyring in
    // the shell); without it a key entered lasts until the window closes.
    explicit MainWindow(const QString& serviceBaseUrl, std::unique_ptr<QSettings> settings = {},
                        QWidget* parent = nullptr, std::unique_ptr<AccessKeyStore> keys = {});
    ~MainWindow() override;

    Stores& stores() const { return *m_stores; }
    ApiClient& api() const { return *m_api; }
    UserContext& user() const { return *m_user; }
    SchoolContext& school() const { return *m_school; }
    Router& router() const { return *m_router; }
    Toasts& toasts() const { return *m_toasts; }
    ScreenRegistry& screens() const { return *m_screens; }
    AppContext& context() const { return *m_context; }
    Gate& gate() const { return *m_gate; }
    bool darkPalette() const { return m_dark; }

private:
    void applyPalette(bool dark);

    std::unique_ptr<Stores> m_stores;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AccessKeyStore> m_keys;
    std::unique_ptr<UserContext> m_user;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<SchoolContext> m_school;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<Toasts> m_toasts;
    std::unique_ptr<Changes> m_changes;
    std::unique_ptr<ScreenRegistry> m_screens;
    std::unique_ptr<AppContext> m_context;
    Gate* m_gate = nullptr;
    bool m_dark = false;
};

} // namespace kitabora
