#pragma once

#include "client/frame/mainframe.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace kitabora {

struct AppContext;
struct Stores;
class ScreenRegistry;
class SignInPicker;
class UserContext;

enum class GateState { Loading, Picker, Frame };

// Loading while a sign-in is restored or its data is on the way; the picker
// when nobody is signed in or the user may open no page; else the frame.
GateState gateState(const Stores& stores, const UserContext& user);

// Decides what fills the window, every time the user context changes.
class Gate : public QWidget {
    Q_OBJECT
public:
    Gate(AppContext& context, const ScreenRegistry& screens, QWidget* parent = nullptr);

    GateState state() const { return m_state; }
    SignInPicker* picker() const { return m_picker; }
    MainFrame* frame() const { return m_frame; }

Q_SIGNALS:
    void stateChanged(GateState state);
    void paletteRequested(bool dark);

private:
    void evaluate();
    void enterFrame();
    void leaveFrame();

    AppContext& m_context;
    const ScreenRegistry& m_screens;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    SignInPicker* m_picker;
    QPointer<MainFrame> m_frame;
    GateState m_state = GateState::Loading;
    bool m_evaluated = false;
};

} // namespace kitabora
