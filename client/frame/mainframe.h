#pragma once

#include "core/access/roles.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QScrollArea;

namespace kitabora {

struct AppContext;
class ScreenRegistry;
class Sidebar;
class FrameHeader;

// The label of the allowed page at `path`; else the first allowed page's;
// else "Kitabora".
QString pageTitle(const QList<NavEntry>& allowed, const QString& path);

// The signed-in application: sidebar (or side sheet on narrow windows),
// header and the page of the current path. Created light with the sidebar
// expanded each time the gate shows it.
class MainFrame : public QWidget {
    Q_OBJECT
public:
    MainFrame(AppContext& context, const ScreenRegistry& screens, QWidget* parent = nullptr);

    bool darkMode() const { return m_dark; }
    bool sidebarCollapsed() const { return m_collapsed; }
    bool narrow() const;
    QWidget* currentScreen() const { return m_screen; }
    Sidebar* sidebar() const { return m_sidebar; }
    Sidebar* sheet() const { return m_sheetList; }
    FrameHeader* header() const { return m_header; }
    bool sheetOpen() const;

    // The frame fits any width: what does not fit is hidden or moved.
    QSize minimumSizeHint() const override { return {320, 240}; }

    void setDarkMode(bool dark);
    void toggleSidebar();
    void openSheet();
    void closeSheet();

Q_SIGNALS:
    // The frame wants the light or dark palette on the whole window.
    void paletteRequested(bool dark);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPath(const QString& path);
    void refreshPages();
    void adaptToWidth();
    QWidget* buildScreen(const QString& path);

    AppContext& m_context;
    const ScreenRegistry& m_screens;
    Sidebar* m_sidebar;
    FrameHeader* m_header;
    QScrollArea* m_pageScroll;
    QPointer<QWidget> m_screen;
    QFrame* m_backdrop;
    QFrame* m_sheet;
    Sidebar* m_sheetList;
    QList<NavEntry> m_pages;
    bool m_dark = false;
    bool m_collapsed = false;
};

} // namespace kitabora
