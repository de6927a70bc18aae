#include "client/session/usercontext.h"

#include "client/api/apiclient.h"
#include "client/session/marksync.h"
#include "core/academics/marks.h"
#include "core/store/bootstrap.h"
#include "core/store/stores.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

using namespace Qt::StringLiterals;

namespace kitabora {

UserContext::UserContext(Stores& stores, QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_stores(stores)
    , m_persisted(settings) {
    // Read once: later changes to the storage by anyone else are not seen.
    m_actingUserId = m_persisted.read();
    m_restoring = m_actingUserId.has_value();
}

std::optional<QString> UserContext::actingUserId() const {
    return m_actingUserId;
}

std::optional<AppUser> UserContext::user() const {
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

void UserContext::start(ApiClient& api) {
    m_api = &api;
    if (!m_restoring)
        return;
    signIn(*m_actingUserId,
           [this](const std::optional<Session>& session, const std::optional<ApiError>&) {
               // A failed restore is silent: the picker simply appears.
               m_restoring = false;
               setSession(session);
           });
}

void UserContext::beginLogin(LoginDone done) {
    if (m_loginPending)
        cancelLogin();
    m_error.reset();
    m_loginPending = true;
    m_loginDone = std::move(done);
    Q_EMIT changed();
}

void UserContext::finishLogin(const std::optional<Session>& session,
                              const std::optional<ApiError>& error) {
    m_loginPending = false;
    m_error = error;
    const LoginDone finished = std::exchange(m_loginDone, {});
    setSession(session);
    if (finished)
        finished(session ? std::optional<AppUser>(session->user) : std::nullopt);
}

void UserContext::login(const QString& userId, LoginDone done) {
    beginLogin(std::move(done));
    // Choosing an account carries no token of anybody else's.
    m_token.clear();
    signIn(userId, [this](const std::optional<Session>& session,
                          const std::optional<ApiError>& error) { finishLogin(session, error); });
}

void UserContext::loginWithPassword(const QString& userId, const QString& password,
                                    LoginDone done) {
    beginLogin(std::move(done));
    const quint64 attempt = ++m_signInGeneration;
    if (!m_api) {
        finishLogin(std::nullopt, ApiError{0, u"error"_s, u"The client is not started"_s});
        return;
    }
    ApiRequestOptions options;
    options.withoutUser = true;
    options.body = QJsonDocument(QJsonObject{{u"userId"_s, userId}, {u"password"_s, password}})
                       .toJson(QJsonDocument::Compact);
    m_api->apiRequest(
        this, u"POST"_s, u"/api/session/sign-in"_s, options,
        [this, attempt, userId](const ApiResult& result) {
            if (attempt != m_signInGeneration)
                return; // cancelled, or another sign-in took over
            const QByteArray token =
                result.ok() ? result.value.toObject().value(u"token"_s).toString().toLatin1()
                            : QByteArray();
            if (token.isEmpty()) {
                finishLogin(std::nullopt, result.error
                                              ? *result.error
                                              : ApiError{0, u"error"_s,
                                                         result.failure.value_or(
                                                             u"The service gave no session"_s)});
                return;
            }
            m_token = token;
            signIn(userId,
                   [this](const std::optional<Session>& session,
                          const std::optional<ApiError>& error) { finishLogin(session, error); });
        });
}

void UserContext::cancelLogin() {
    if (!m_loginPending)
        return;
    ++m_signInGeneration;
    m_loginPending = false;
    // The acting user was already the chosen one; it goes back to whoever is
    // still signed in, or to nobody.
    if (m_session) {
        m_actingUserId = m_session->user.id;
        m_persisted.write(m_session->user.id);
    } else {
        m_actingUserId.reset();
        m_persisted.remove();
    }
    const LoginDone finished = std::exchange(m_loginDone, {});
    Q_EMIT changed();
    if (finished)
        finished(std::nullopt);
}

void UserContext::logout() {
    // The service ends the session too, so the token is worthless from now on.
    if (m_api && !m_token.isEmpty() && m_actingUserId)
        m_api->apiPost(nullptr, u"/api/session/sign-out"_s, QJsonObject{}, {});
    m_loginPending = false;
    const LoginDone abandoned = std::exchange(m_loginDone, {});
    signOut();
    m_error.reset();
    setSession(std::nullopt);
    if (abandoned)
        abandoned(std::nullopt);
}

void UserContext::signIn(const QString& userId, SignInDone done) {
    // Persisted first, so the session request already names the new user.
    m_actingUserId = userId;
    m_persisted.write(userId);
    const quint64 attempt = ++m_signInGeneration;
    if (!m_api) {
        signOut();
        done(std::nullopt, ApiError{0, u"error"_s, u"The client is not started"_s});
        return;
    }
    m_api->apiGet(this, u"/api/session"_s, std::nullopt,
                  [this, attempt, done](const ApiResult& result) {
                      if (attempt != m_signInGeneration)
                          return; // a later sign-in or a sign-out took over
                      std::optional<ApiError> error;
                      std::optional<Session> session;
                      if (result.error) {
                          error = result.error;
                      } else if (result.failure) {
                          error = ApiError{0, u"error"_s, *result.failure};
                      } else {
                          QString problem;
                          session = sessionFromJson(result.value.toObject(), &problem);
                          if (!session)
                              error = ApiError{0, u"error"_s, problem};
                      }
                      if (session) {
                          setSchoolSettings(m_stores, session->school.id, session->settings);
                      } else {
                          m_actingUserId.reset();
                          m_token.clear();
                          m_persisted.remove();
                      }
                      done(session, error);
                  });
}

void UserContext::signOut() {
    ++m_signInGeneration;
    m_token.clear();
    m_actingUserId.reset();
    m_persisted.remove();
}

void UserContext::updateSessionSchool(const School& school) {
    if (m_session && m_session->school.id == school.id)
        m_session->school = school;
}

void UserContext::setSession(std::optional<Session> session) {
    m_session = std::move(session);
    const quint64 generation = ++m_sessionGeneration;
    delete m_loadGuard;
    m_loadGuard = nullptr;
    m_dataReady = false;
    if (m_session)
        loadBootstrap(generation);
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

void UserContext::loadBootstrap(quint64 generation) {
    // The marks answer of this load is dropped when the session changes.
    m_loadGuard = new QObject(this);
    // The answer is parsed once, by the loader, straight into the stores.
    m_api->apiGetText(this, u"/api/bootstrap"_s, [this, generation](ApiResult result) {
        // The payload of a session that has since been replaced belongs to
        // someone else: it must not overwrite what the current user sees.
        if (generation != m_sessionGeneration)
            return;
        if (!result.ok()) {
            setDataReady();
            return;
        }
        // A failed step is not shown; the steps before it did load.
        // The load takes the text, and hands each table's back once read.
        (void)applyBootstrap(m_stores, std::move(result.text));
        // The marks follow the loaded school: built again from its
        // records, then brought into line with the service's.
        resetMarks(m_stores);
        if (!m_session || m_session->user.role == u"parent") {
            setDataReady();
            return;
        }
        syncSchoolMarks(*m_api, m_stores, m_session->school.id, m_loadGuard,
                        [this](bool) { setDataReady(); });
    });
}

void UserContext::setDataReady() {
    m_dataReady = true;
    Q_EMIT changed();
}

} // namespace kitabora
