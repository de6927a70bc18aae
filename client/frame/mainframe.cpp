/*
 * Lays out the signed-in frame and keeps it in step with the router, the data and the window
 * width. A page chosen in the sidebar or the side sheet goes to the router, whose pathChanged
 * signal leads back to showPath, which marks the path in both lists, sets the title and builds a
 * fresh page. When the data version changes, the allowed pages are worked out again before the
 * router rechecks its path. Below a fixed width the sidebar gives way to the sheet, an overlay
 * placed by hand over the frame with a backdrop behind it.
 */
#include "client/frame/mainframe.h"

#include "client/frame/appcontext.h"
#include "client/frame/frameheader.h"
#include "client/frame/router.h"
#include "client/frame/routes.h"
#include "client/frame/screenregistry.h"
#include "client/frame/sidebar.h"
#include "client/screens/placeholder/placeholderscreen.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/switch.h"
#include "core/access/access.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
// The limit itself counts as wide: 1023 pixels is narrow, 1024 is not.
constexpr int kNarrowBelow = 1024;
constexpr int kPageInset = 24;

// Clicking the dimmed area beside the side sheet closes it.
class Backdrop : public QFrame {
public:
    Backdrop(std::function<void()> onClick, QWidget* parent)
        : QFrame(parent)
        , m_onClick(std::move(onClick)) {
        setObjectName(u"sheetBackdrop"_s);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The press ends here and does not travel on to the frame beneath.
        event->accept();
        m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// Paths are compared whole, so a longer path beneath an entry's path does not match that entry.
QString pageTitle(const QList<NavEntry>& allowed, const QString& path) {
    for (const NavEntry& page : allowed)
        if (page.path == path)
            return page.label;
    return allowed.isEmpty() ? u"Kitabora"_s : allowed.first().label;
}

MainFrame::MainFrame(AppContext& context, const ScreenRegistry& screens, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_screens(screens) {
    setObjectName(u"mainFrame"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stops the layout from forcing its own minimum size on the frame, so minimumSizeHint decides
    // how small it can get.
    row->setSizeConstraint(QLayout::SetNoConstraint);

    m_sidebar = new Sidebar(this);
    row->addWidget(m_sidebar);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new FrameHeader(m_context, this, this);
    column->addWidget(m_header);
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setObjectName(u"pageScroll"_s);
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->viewport()->setObjectName(u"pageViewport"_s);
    column->addWidget(m_pageScroll, 1);
    row->addLayout(column, 1);

    // The backdrop and the sheet belong to no layout of the frame; openSheet must set their
    // geometry each time.
    m_backdrop = new Backdrop([this] { closeSheet(); }, this);
    m_backdrop->hide();
    m_sheet = new QFrame(this);
    m_sheet->setObjectName(u"sideSheet"_s);
    m_sheet->setAttribute(Qt::WA_StyledBackground);
    auto* sheetLayout = new QVBoxLayout(m_sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    m_sheetList = new Sidebar(m_sheet);
    m_sheetList->setObjectName(u"sheetPages"_s);
    sheetLayout->addWidget(m_sheetList);
    m_sheet->hide();

    connect(m_sidebar, &Sidebar::pageChosen, &m_context.router, &Router::navigate);
    connect(m_sheetList, &Sidebar::pageChosen, this, [this](const QString& path) {
        closeSheet();
        m_context.router.navigate(path);
    });
    connect(m_header, &FrameHeader::toggleSidebar, this, &MainFrame::toggleSidebar);
    connect(m_header, &FrameHeader::openMenu, this, &MainFrame::openSheet);
    connect(m_header, &FrameHeader::darkModeToggled, this, &MainFrame::setDarkMode);
    connect(&m_context.router, &Router::pathChanged, this, &MainFrame::showPath);
    // The pages are refreshed first, so a path change caused by the recheck already finds the new
    // m_pages.
    connect(&m_context.school, &SchoolContext::dataVersionChanged, this, [this] {
        refreshPages();
        m_context.router.recheck();
    });

    // On macOS Qt maps Ctrl to the Command key and Meta to Control, so the two sequences cover
    // both keys there.
    for (const QKeySequence& keys : {QKeySequence(u"Ctrl+B"_s), QKeySequence(u"Meta+B"_s)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &MainFrame::toggleSidebar);
    }

    // showPath reads m_pages for the title and the placeholder, so the list must be filled before
    // it runs. The explicit call is needed because the signal only reports later path changes.
    refreshPages();
    showPath(m_context.router.path());
}

bool MainFrame::narrow() const {
    return width() < kNarrowBelow;
}

bool MainFrame::sheetOpen() const {
    // Also false while the frame itself is not on screen, since isVisible takes the parents into
    // account.
    return m_sheet->isVisible();
}

void MainFrame::refreshPages() {
    const auto& session = m_context.user.session();
    // Without a session the pages are asked for with a null user.
    m_pages = allowedPages(m_context.stores, session ? &session->user : nullptr);
    m_sidebar->setPages(m_pages);
    m_sheetList->setPages(m_pages);
    m_header->setTitle(pageTitle(m_pages, m_context.router.path()));
}

void MainFrame::showPath(const QString& path) {
    m_sidebar->setCurrentPath(path);
    m_sheetList->setCurrentPath(path);
    m_header->setTitle(pageTitle(m_pages, path));
    QWidget* next = buildScreen(path);
    // The old page stays until the new one is in place, and is deleted
    // later: the navigation may come from one of its own buttons.
    if (QWidget* old = m_pageScroll->widget()) {
        old->hide();
        old->setParent(m_pageScroll);
        old->deleteLater();
    }
    m_pageScroll->setWidget(next);
    // This is the inset page area, not the screen inside it that the registry made.
    m_screen = next;
}

QWidget* MainFrame::buildScreen(const QString& path) {
    auto* page = new QWidget(m_pageScroll);
    page->setObjectName(u"pageArea"_s);
    auto* inset = new QVBoxLayout(page);
    inset->setContentsMargins(kPageInset, kPageInset, kPageInset, kPageInset);
    // An unmatched path and a registry that returns null both end in the placeholder, so the page
    // area is never left empty.
    const auto match = matchRoute(path);
    QWidget* screen = match ? m_screens.create(match->route.screen, m_context) : nullptr;
    if (!screen)
        screen = new PlaceholderScreen(pageTitle(m_pages, path));
    screen->setProperty("routePath", path);
    inset->addWidget(screen, 1);
    return page;
}

void MainFrame::setDarkMode(bool dark) {
    if (dark == m_dark)
        return;
    // Stored before the switch is set: if the switch reports the change back to this method, the
    // check above ends the loop.
    m_dark = dark;
    m_header->darkSwitch()->setChecked(dark);
    Q_EMIT paletteRequested(dark);
}

// On a narrow frame only the sheet is switched and m_collapsed stays as it was, so the choice made
// at a wide size returns with the width.
void MainFrame::toggleSidebar() {
    if (narrow()) {
        sheetOpen() ? closeSheet() : openSheet();
        return;
    }
    m_collapsed = !m_collapsed;
    m_sidebar->setVisible(!m_collapsed);
}

// Also called on an open sheet to fit it to a new frame size. The sheet is raised after the
// backdrop; in the other order the backdrop would cover it and take its clicks.
void MainFrame::openSheet() {
    m_backdrop->setGeometry(rect());
    m_backdrop->show();
    m_backdrop->raise();
    m_sheet->setGeometry(0, 0, m_sidebar->width(), height());
    m_sheet->show();
    m_sheet->raise();
}

void MainFrame::closeSheet() {
    m_sheet->hide();
    m_backdrop->hide();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    adaptToWidth();
}

// Going from 1200 to 900 pixels hides the sidebar, and going back shows it again unless it was
// collapsed. Widening also closes an open sheet, while a resize that stays narrow only fits it to
// the new size.
void MainFrame::adaptToWidth() {
    m_sidebar->setVisible(!narrow() && !m_collapsed);
    if (!narrow())
        closeSheet();
    else if (sheetOpen())
        openSheet();
    m_header->adaptToWidth(width());
}

} // namespace kitabora
