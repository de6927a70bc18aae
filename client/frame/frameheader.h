#pragma once

#include <QFrame>

class QLabel;
class QToolButton;
class QWidget;

namespace kitabora {

struct AppContext;
class QuickSearchBox;
class NotificationsButton;
class Switch;

// The bar above the page: sidebar toggle or menu button, page title, quick
// search, dark-mode switch, notifications and the signed-in user.
class FrameHeader : public QFrame {
    Q_OBJECT
public:
    FrameHeader(AppContext& context, QWidget* overlayHost, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Shows what fits the frame's width (menu or toggle, search, title, names).
    void adaptToWidth(int width);

    QuickSearchBox* quickSearch() const { return m_search; }
    NotificationsButton* notifications() const { return m_notifications; }
    Switch* darkSwitch() const { return m_dark; }

Q_SIGNALS:
    void toggleSidebar();
    void openMenu();
    void darkModeToggled(bool dark);

private:
    void refreshIconLabels();

    QWidget* buildUserBlock();

    AppContext& m_context;
    QToolButton* m_menu;
    QToolButton* m_toggle;
    QLabel* m_title;
    QuickSearchBox* m_search = nullptr;
    Switch* m_dark;
    NotificationsButton* m_notifications;
    QWidget* m_userNames = nullptr;
};

} // namespace kitabora
