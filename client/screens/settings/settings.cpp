/*
 * Assembles the settings screen: a header and five tabs, each holding a widget that does its own
 * loading and saving. The screen itself keeps no settings; it only passes changes on, through a
 * callback registered with the page skeleton that updates the header and calls recompute() on the
 * profile, users and preferences tabs.
 */
#include "client/screens/settings/settings.h"

#include "client/frame/appcontext.h"
#include "client/screens/settings/gradingeditor.h"
#include "client/screens/settings/preferencestab.h"
#include "client/screens/settings/rolestab.h"
#include "client/screens/settings/schoolprofiletab.h"
#include "client/screens/settings/userstab.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"

#include <QBoxLayout>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A tab's content at the top, the rest of the page left empty.
QWidget* topAligned(QWidget* content) {
    // The stretch below takes up the spare height, which would otherwise pull the card down the
    // whole page.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(content);
    column->addStretch(1);
    return page;
}

} // namespace

Settings::Settings(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"settingsScreen"_s);
    PageSkeleton page(this, u"Settings"_s);
    m_header = page.header();
    m_tabs = page.addTabs(u"settingsTabs"_s, u"Settings"_s);
    m_profile = new SchoolProfileTab(context);
    m_grading = new GradingEditor(context);
    m_users = new UsersTab(context);
    m_roles = new RolesTab;
    m_preferences = new PreferencesTab(context);
    m_tabs->addTab(topAligned(m_profile), u"School Profile"_s);
    m_tabs->addTab(topAligned(m_grading), u"Grading"_s);
    m_tabs->addTab(m_users, u"Users"_s);
    // A single "&" in a tab text marks a shortcut key, so it is doubled to show one.
    m_tabs->addTab(m_roles, u"Roles && Permissions"_s);
    m_tabs->addTab(m_preferences, u"Preferences"_s);
    // Registered last, since the callback uses the header and the tabs created above. It captures
    // this and not page, which is a local that ends with the constructor.
    page.recomputeOnChanges(context.school, [this] {
        m_header->setDescription(u"School profile, users and roles — "_s +
                                 m_context.school.school().name);
        m_profile->recompute();
        m_users->recompute();
        m_preferences->recompute();
    });
}

} // namespace kitabora
