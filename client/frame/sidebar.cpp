/*
 * Builds the navigation column: a brand block above a scrolling list of page buttons. setPages()
 * replaces the buttons, and a click on one leaves the sidebar as pageChosen() with that page's
 * path. The click itself doesn't move the highlight; that happens when setCurrentPath() is called.
 * The current path is remembered apart from the buttons, so it outlives a change of pages.
 */
#include "client/frame/sidebar.h"

#include "client/frame/brandblock.h"

#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

QIcon pageIcon(const QString& path) {
    static const QHash<QString, QString> names = {
        {u"/"_s, u"dashboard-show"_s},
        {u"/my-children"_s, u"user-group-properties"_s},
        {u"/timetable"_s, u"view-calendar-week"_s},
        {u"/my-class"_s, u"group"_s},
        {u"/marks"_s, u"document-edit"_s},
        {u"/my-assessments"_s, u"view-pim-tasks"_s},
        {u"/class-insights"_s, u"office-chart-line"_s},
        {u"/my-subjects"_s, u"tag"_s},
        {u"/my-performance"_s, u"office-chart-bar"_s},
        {u"/my-attendance"_s, u"clock"_s},
        {u"/results"_s, u"office-report"_s},
        {u"/assessments"_s, u"task-complete"_s},
        {u"/staff-attendance"_s, u"view-calendar-tasks"_s},
        {u"/attendance"_s, u"view-calendar-list"_s},
        {u"/academics"_s, u"accessories-dictionary-symbolic"_s},
        {u"/students"_s, u"system-users"_s},
        {u"/conduct"_s, u"flag"_s},
        {u"/boarding"_s, u"user-home"_s},
        {u"/staff"_s, u"user-identity"_s},
        {u"/schools"_s, u"view-pim-contacts"_s},
        {u"/finance"_s, u"wallet-open"_s},
        {u"/announcements"_s, u"view-pim-news"_s},
        {u"/communication"_s, u"mail-message"_s},
        {u"/library"_s, u"bookmarks"_s},
        {u"/inventory"_s, u"package"_s},
        {u"/transport"_s, u"car"_s},
        {u"/analytics"_s, u"view-statistics"_s},
        {u"/settings"_s, u"configure"_s},
    };
    const QIcon house = QIcon::fromTheme(u"go-home"_s);
    const auto it = names.constFind(path);
    // The house is also the fallback for a listed name that the icon theme lacks, so a listed page
    // doesn't end up blank on a theme without its icon.
    return it == names.cend() ? house : QIcon::fromTheme(*it, house);
}

Sidebar::Sidebar(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"sidebar"_s);
    setFixedWidth(248);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 12);
    column->setSpacing(12);

    auto* brand = new BrandBlock(36, this);
    brand->setContentsMargins(16, 0, 16, 4);
    column->addWidget(brand);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list host follow the width of the scroll area, which matters because the horizontal
    // scroll bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto* listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    // This stretch stays the last item for the sidebar's whole life and pushes the buttons to the
    // top.
    m_list->addStretch(1);
    scroll->setWidget(listHost);
    column->addWidget(scroll, 1);
}

void Sidebar::setPages(const QList<NavEntry>& pages) {
    for (QPushButton* b : std::as_const(m_buttons))
        delete b;
    m_buttons.clear();
    for (const NavEntry& page : pages) {
        auto* button = new QPushButton(pageIcon(page.path), page.label, m_list->parentWidget());
        button->setObjectName(u"navItem"_s);
        // setCurrentPath() reads this property back to find the button of the current page.
        button->setProperty("path", page.path);
        button->setAccessibleName(page.label);
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this,
                [this, path = page.path] { Q_EMIT pageChosen(path); });
        // Inserts just before the stretch: with two buttons and the stretch the count is 3, so the
        // third button goes in at index 2 and the page order is kept.
        m_list->insertWidget(m_list->count() - 1, button);
        m_buttons.append(button);
    }
    // The new buttons have no "current" property yet, so the remembered path is applied to them
    // again.
    setCurrentPath(m_current);
}

void Sidebar::setCurrentPath(const QString& path) {
    m_current = path;
    for (QPushButton* b : std::as_const(m_buttons)) {
        const bool current = b->property("path").toString() == path;
        // A missing property also reads as false, so isValid() tells a new button from one already
        // marked as not current. Without it a new button would be skipped and never get its
        // "current" value; with it, buttons whose state is unchanged are spared a repolish.
        if (b->property("current").toBool() == current && b->property("current").isValid())
            continue;
        b->setProperty("current", current);
        b->setAccessibleDescription(current ? u"Current page"_s : QString());
        // Property selectors are read when the style polishes the widget.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

} // namespace kitabora
