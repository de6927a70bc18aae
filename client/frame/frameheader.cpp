/*
 * Builds the header row from left to right and keeps it in step with the frame's width and the
 * palette. The constructor decides which parts exist for the signed-in user, and buildUserBlock()
 * adds the name, role and account buttons at the end. Later changes come through setTitle() and
 * adaptToWidth(), which only set text and visibility. Clicks on the menu, the toggle and the dark
 * switch leave as signals, so the owner of the header acts on them.
 */
#include "client/frame/frameheader.h"

#include "client/frame/appcontext.h"
#include "client/frame/changepassworddialog.h"
#include "client/frame/notificationsbutton.h"
#include "client/frame/quicksearchbox.h"
#include "client/session/usercontext.h"
#include "client/widgets/avatar.h"
#include "client/widgets/badge.h"
#include "client/widgets/icons.h"
#include "client/widgets/switch.h"
#include "core/access/access.h"
#include "core/util/format.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Smallest frame widths, in pixels, at which adaptToWidth() shows each part. At 800 the menu
// button, search and title are visible, while the sidebar toggle and the user's names are hidden;
// at 1280 the names and the toggle show and the menu button is gone.
constexpr int kSidebarWidth = 1024;
constexpr int kSearchWidth = 768;
constexpr int kTitleWidth = 640;
constexpr int kUserNamesWidth = 1280;

QToolButton* iconButton(const QString& icon, const QString& name, const QString& objectName,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(QIcon::fromTheme(icon));
    b->setIconSize(QSize(20, 20));
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The sun and moon are drawn in the palette's text colour (the dark icon
// theme ships them in its light colours); the header redraws them when the
// dark-mode switch changes the palette.
const char* const kThemeIcon = "themeIcon";

// Keeps the icon's name on the label as a dynamic property. refreshIconLabels() needs it to draw
// the pixmap again, and tells these labels from text labels by it.
QLabel* iconLabel(const QString& icon, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setProperty(kThemeIcon, icon);
    l->setPixmap(tintedIcon(QIcon::fromTheme(icon), 18, l->palette().color(QPalette::WindowText),
                            l->devicePixelRatioF()));
    return l;
}

} // namespace

FrameHeader::FrameHeader(AppContext& context, QWidget* overlayHost, QWidget* parent)
    : QFrame(parent)
    , m_context(context) {
    setObjectName(u"frameHeader"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(10);

    m_menu = iconButton(u"application-menu"_s, u"Open Menu"_s, u"menuButton"_s, this);
    m_toggle = iconButton(u"sidebar-collapse"_s, u"Toggle Sidebar"_s, u"sidebarToggle"_s, this);
    connect(m_menu, &QToolButton::clicked, this, &FrameHeader::openMenu);
    connect(m_toggle, &QToolButton::clicked, this, &FrameHeader::toggleSidebar);
    row->addWidget(m_menu);
    row->addWidget(m_toggle);

    m_title = new QLabel(this);
    m_title->setObjectName(u"headerTitle"_s);
    row->addWidget(m_title);
    row->addStretch(1);

    // Null when nobody is signed in, and used only for the check below. If can() refuses, m_search
    // stays null, so users of quickSearch() must expect that, as adaptToWidth() does.
    const AppUser* user = m_context.user.session() ? &m_context.user.session()->user : nullptr;
    if (can(m_context.stores, user, u"nav:students")) {
        m_search = new QuickSearchBox(m_context, overlayHost, this);
        row->addWidget(m_search);
        row->addSpacing(6);
    }

    m_dark = new Switch(u"Dark mode"_s, this);
    m_dark->setObjectName(u"darkModeSwitch"_s);
    m_dark->setCheckable(true);
    m_dark->setToolTip(u"Dark mode"_s);
    connect(m_dark, &Switch::toggled, this, &FrameHeader::darkModeToggled);
    // Connected second: by now the window has switched its palette and icon theme.
    connect(m_dark, &Switch::toggled, this, &FrameHeader::refreshIconLabels);
    row->addWidget(iconLabel(u"brightness-high"_s, this));
    row->addWidget(m_dark);
    row->addWidget(iconLabel(u"brightness-low"_s, this));
    row->addSpacing(6);

    m_notifications = new NotificationsButton(m_context, this);
    row->addWidget(m_notifications);
    row->addSpacing(6);
    row->addWidget(buildUserBlock());
}

// Also sets m_userNames, which adaptToWidth() uses without a null check, so the constructor must
// call this before any width is applied. Name, role and badge are read once here; a different user
// needs a new header.
QWidget* FrameHeader::buildUserBlock() {
    auto* block = new QWidget(this);
    block->setObjectName(u"userBlock"_s);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto& session = m_context.user.session();
    // Without a session an empty user stands in, so the labels can still be built.
    const AppUser user = session ? session->user : AppUser{};
    row->addWidget(new Avatar(initials(user.name), 34, block));

    m_userNames = new QWidget(block);
    auto* names = new QVBoxLayout(m_userNames);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    auto* name = new QLabel(user.name, m_userNames);
    name->setObjectName(u"headerUserName"_s);
    names->addWidget(name);
    auto* roleRow = new QHBoxLayout;
    roleRow->setSpacing(6);
    auto* role = new QLabel(roleLabel(user.role), m_userNames);
    role->setObjectName(u"headerUserRole"_s);
    roleRow->addWidget(role);
    if (isClassTeacher(user))
        roleRow->addWidget(new Badge(u"CT"_s, BadgeVariant::Outline, m_userNames));
    roleRow->addStretch(1);
    names->addLayout(roleRow);
    row->addWidget(m_userNames);

    // Only accounts that sign in with a password have one to change.
    if (!m_context.user.sessionToken().isEmpty()) {
        auto* change =
            iconButton(u"dialog-password"_s, u"Change password"_s, u"changePassword"_s, block);
        connect(change, &QToolButton::clicked, this, [this] {
            // open() returns at once, so the dialog has to live on the heap; WA_DeleteOnClose
            // frees it, and each click makes a new one with empty fields.
            auto* dialog = new ChangePasswordDialog(m_context, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
        row->addWidget(change);
    }
    auto* switchUser =
        iconButton(u"system-switch-user"_s, u"Switch user"_s, u"switchUser"_s, block);
    connect(switchUser, &QToolButton::clicked, this, [this] { m_context.user.logout(); });
    row->addWidget(switchUser);
    return block;
}

void FrameHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void FrameHeader::adaptToWidth(int width) {
    // Menu button and toggle share one limit, so exactly one of them is shown at any width.
    m_menu->setVisible(width < kSidebarWidth);
    m_toggle->setVisible(width >= kSidebarWidth);
    if (m_search)
        m_search->setVisible(width >= kSearchWidth);
    m_title->setVisible(width >= kTitleWidth);
    m_userNames->setVisible(width >= kUserNamesWidth);
}

// Searches all descendants, since findChildren() is recursive by default. Labels without the
// property give an empty name and are skipped, so titles and user names keep their text. The
// colour comes from the application's palette, which must already have been switched when this
// runs.
void FrameHeader::refreshIconLabels() {
    for (QLabel* label : findChildren<QLabel*>()) {
        const QString icon = label->property(kThemeIcon).toString();
        if (!icon.isEmpty())
            label->setPixmap(tintedIcon(QIcon::fromTheme(icon), 18,
                                        QApplication::palette().color(QPalette::WindowText),
                                        label->devicePixelRatioF()));
    }
}

} // namespace kitabora
