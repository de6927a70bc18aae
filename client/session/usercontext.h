#pragma once

#include "client/api/actinguser.h"
#include "client/api/apierror.h"
#include "client/session/actinguserstore.h"
#include "client/session/session.h"

#include <QObject>
#include <functional>
#include <optional>

class QSettings;

namespace kitabora {

struct Stores;
class ApiClient;

// Who is signed in, whether their school's data has arrived, and the
// sign-in and sign-out operations. Also the acting user every request
// names. Built before the ApiClient (which reads the acting user from it);
// start() then hands it the client and restores a remembered sign-in.
class UserContext : public QObject, public ActingUserSource {
    Q_OBJECT
public:
    using LoginDone = std::function<void(const std::optional<AppUser>&)>;

    UserContext(Stores& stores, QSettings& settings, QObject* parent = nullptr);

    std::optional<QString> actingUserId() const override;
    QByteArray sessionToken() const override { return m_token; }

    std::optional<AppUser> user() const;
    const std::optional<Session>& session() const { return m_session; }
    bool restoring() const { return m_restoring; }
    bool dataReady() const { return m_dataReady; }
    const std::optional<ApiError>& error() const { return m_error; }

    // Restores the remembered sign-in, if any, through `api`.
    void start(ApiClient& api);

    // Signs in as `userId`; `done` gets the signed-in user, or none on failure
    // (the failure is then kept in error()) or when the sign-in is cancelled.
    void login(const QString& userId, LoginDone done = {});
    // The same for a database that asks for passwords: the service checks the
    // password and gives a session token, kept in memory only and sent with
    // every request until sign-out; then the session is asked for as above.
    void loginWithPassword(const QString& userId, const QString& password, LoginDone done = {});
    // True from login() until its answer, failure or cancellation.
    bool signingIn() const { return m_loginPending; }
    // Gives up waiting for the pending sign-in: its answer, whenever it comes,
    // is dropped; whoever was signed in before stays signed in. No error is
    // kept: the user chose this.
    void cancelLogin();
    void logout();
    // The session's school after its profile was edited: the same session,
    // so nothing is loaded again. Ignored for another school.
    void updateSessionSchool(const School& school);

Q_SIGNALS:
    // Any of user, session, restoring, dataReady or error changed.
    void changed();
    void sessionChanged();

private:
    using SignInDone =
        std::function<void(const std::optional<Session>&, const std::optional<ApiError>&)>;
    void signIn(const QString& userId, SignInDone done);
    void beginLogin(LoginDone done);
    void finishLogin(const std::optional<Session>& session, const std::optional<ApiError>& error);
    void signOut();
    void setSession(std::optional<Session> session);
    void loadBootstrap(quint64 generation);
    void setDataReady();

    Stores& m_stores;
    ActingUserStore m_persisted;
    ApiClient* m_api = nullptr;
    std::optional<QString> m_actingUserId;
    QByteArray m_token;
    std::optional<Session> m_session;
    bool m_restoring = false;
    bool m_dataReady = false;
    std::optional<ApiError> m_error;
    // Raised on every session change and every sign-in attempt, so answers
    // that belong to an earlier state are recognised and dropped.
    quint64 m_sessionGeneration = 0;
    quint64 m_signInGeneration = 0;
    bool m_loginPending = false;
    LoginDone m_loginDone;
    QObject* m_loadGuard = nullptr;
};

} // namespace kitabora
