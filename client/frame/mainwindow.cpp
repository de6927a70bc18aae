/*
 * Builds the client's services in order of dependency, gathers them in one context and hands that
 * to the gate, the only widget in the window's layout. Restoring the sign-in comes last: the
 * access key is read from the key store first if one was passed in, then the user context is
 * started with the service client. Palette requests travel up from the gate and are applied to the
 * whole application.
 */
#include "client/frame/mainwindow.h"

#include "client/api/accesskeystore.h"
#include "client/api/apiclient.h"
#include "client/api/connectionsettings.h"
#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/gate.h"
#include "client/frame/router.h"
#include "client/frame/screenregistry.h"
#include "client/frame/signinpicker.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/theme.h"
#include "core/store/stores.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Kept only for this window's life: the key store of a window without a
// keyring.
class SessionOnlyKeyStore final : public AccessKeyStore {
public:
    // Calls back before returning, with the key from the last write or an empty one if there was
    // none.
    void read(std::function<void(const QByteArray&, const QString&)> done) override {
        done(m_key, {});
    }
    void write(const QByteArray& key, std::function<void(const QString&)> done) override {
        m_key = key;
        done({});
    }

private:
    QByteArray m_key;
};

} // namespace

MainWindow::MainWindow(const QString& serviceBaseUrl, std::unique_ptr<QSettings> settings,
                       QWidget* parent, std::unique_ptr<AccessKeyStore> keys)
    : QWidget(parent)
    , m_stores(std::make_unique<Stores>(Stores::demonstration()))
    , m_settings(settings
                     ? std::move(settings)
                     : std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                   u"kitabora"_s, u"Kitabora"_s)) {
    setObjectName(u"mainWindow"_s);
    setWindowTitle(u"Kitabora — School Management"_s);
    setMinimumSize(1024, 640);
    resize(1440, 900);

    m_user = std::make_unique<UserContext>(*m_stores, *m_settings);
    m_api = std::make_unique<ApiClient>(serviceBaseUrl, *m_user);
    // Noted before the move below, which leaves `keys` null; the end of the constructor still
    // needs the answer.
    const bool keyring = keys != nullptr;
    m_keys = keyring ? std::move(keys) : std::make_unique<SessionOnlyKeyStore>();
    QString connectionError;
    // A school CA that can no longer be read leaves the build's address.
    (void)applyConnection(*m_api, readConnection(*m_settings, serviceBaseUrl), &connectionError);
    m_school = std::make_unique<SchoolContext>(*m_stores, *m_user);
    m_router = std::make_unique<Router>();
    m_toasts = std::make_unique<Toasts>(this);
    m_changes = std::make_unique<Changes>(*m_api, *m_school, *m_toasts);
    m_screens = std::make_unique<ScreenRegistry>();
    registerScreens(*m_screens);
    // The services are matched to the context's members by position, so both orders must change
    // together.
    m_context = std::make_unique<AppContext>(
        AppContext{*m_stores, *m_api, *m_user, *m_school, *m_router, *m_toasts, *m_changes});

    // Every start is light; the frame's switch is the only way to dark.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyTheme(*app, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new Gate(*m_context, *m_screens, this);
    layout->addWidget(m_gate);
    connect(m_gate, &Gate::paletteRequested, this, &MainWindow::applyPalette);

    // The picker gets plain pointers; the window stays the owner of the settings and the key
    // store.
    m_gate->picker()->setConnectionSetup(m_settings.get(), m_keys.get(), serviceBaseUrl);
    // A session-only store starts out with nothing to restore, so there is no read to wait for.
    if (!keyring) {
        m_user->start(*m_api);
        return;
    }
    // The remembered sign-in is restored once the key is at hand.
    QPointer<MainWindow> self(this);
    // The callback may run after the window is gone, hence the guarded pointer. The key is set
    // before start, so that requests made from there on can use it. A read that yields no key
    // still starts the user context.
    m_keys->read([self](const QByteArray& key, const QString&) {
        if (!self)
            return;
        if (!key.isEmpty())
            self->m_api->setAccessKey(key);
        self->m_user->start(*self->m_api);
    });
}

// Left to QWidget, the gate would be deleted only after this class's members, and so after the
// contexts it uses.
MainWindow::~MainWindow() {
    // Widgets that hold references into the contexts go first.
    delete m_gate;
    m_gate = nullptr;
}

// m_dark begins false, matching the light theme set in the constructor, so a repeated request does
// not restyle the application again.
void MainWindow::applyPalette(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyTheme(*app, dark);
}

} // namespace kitabora
