/*
 * Picks one of three pages for the window and swaps them as the session and the school data
 * change. gateState() computes the state from the stores and the user, and evaluate() acts only
 * when it differs from the last one. The loading page and the picker live as long as the gate,
 * while the main frame is built on entry and discarded on leaving.
 */
#include "client/frame/gate.h"

#include "client/frame/appcontext.h"
#include "client/frame/busyspinner.h"
#include "client/frame/mainframe.h"
#include "client/frame/router.h"
#include "client/frame/routes.h"
#include "client/frame/signinpicker.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/access/access.h"
#include "core/store/stores.h"

#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

GateState gateState(const Stores& stores, const UserContext& user) {
    const auto& session = user.session();
    // Checked first, so a signed-in user whose data is still on the way gets Loading before
    // allowedPages() is asked.
    if (user.restoring() || (session && !user.dataReady()))
        return GateState::Loading;
    if (!session || allowedPages(stores, &session->user).isEmpty())
        return GateState::Picker;
    return GateState::Frame;
}

Gate::Gate(AppContext& context, const ScreenRegistry& screens, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_screens(screens)
    , m_stack(new QStackedLayout(this)) {
    setObjectName(u"gate"_s);
    m_loading = new QWidget(this);
    m_loading->setObjectName(u"gateLoading"_s);
    auto* centre = new QVBoxLayout(m_loading);
    centre->addWidget(new BusySpinner(40, m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    m_picker = new SignInPicker(m_context.stores, m_context.user, m_context.api, this);
    m_stack->addWidget(m_picker);

    connect(&m_context.user, &UserContext::changed, this, &Gate::evaluate);
    connect(&m_context.school, &SchoolContext::dataVersionChanged, this, &Gate::evaluate);
    evaluate();
}

void Gate::evaluate() {
    const GateState next = gateState(m_context.stores, m_context.user);
    // m_state already starts as Loading, so m_evaluated lets the first call through even when that
    // is the answer. Later, a data refresh that leaves the state at Frame keeps the existing
    // frame.
    if (m_evaluated && next == m_state)
        return;
    const GateState previous = m_state;
    m_evaluated = true;
    m_state = next;
    if (previous == GateState::Frame && next != GateState::Frame)
        leaveFrame();
    switch (next) {
    case GateState::Loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case GateState::Picker:
        // Whoever signed in last, the picker offers every account again.
        m_picker->rebuild();
        m_stack->setCurrentWidget(m_picker);
        break;
    case GateState::Frame:
        enterFrame();
        break;
    }
    Q_EMIT stateChanged(next);
}

void Gate::enterFrame() {
    // The path kept from before the sign-in is tried for this user first.
    m_context.router.setGuard([this](const QString& path) {
        // The session is read on each call, not captured, so the guard judges by whoever is signed
        // in then.
        const auto& session = m_context.user.session();
        return guardRedirect(m_context.stores, session ? &session->user : nullptr, path);
    });
    // Needs the guard set above, and runs before MainFrame is built.
    m_context.router.recheck();
    // A new frame always starts light.
    Q_EMIT paletteRequested(false);
    m_frame = new MainFrame(m_context, m_screens, this);
    connect(m_frame, &MainFrame::paletteRequested, this, &Gate::paletteRequested);
    m_stack->addWidget(m_frame);
    m_stack->setCurrentWidget(m_frame);
}

void Gate::leaveFrame() {
    m_context.router.setGuard({});
    if (!m_frame)
        return;
    m_stack->removeWidget(m_frame);
    m_frame->hide();
    // The sign-out may come from a button inside the frame.
    m_frame->deleteLater();
    // Cleared by hand because the deferred deletion would leave frame() returning the old frame
    // until the event loop runs.
    m_frame = nullptr;
}

} // namespace kitabora
