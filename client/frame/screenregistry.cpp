/*
 * Keeps a table from screen names to factories and builds a screen when one is asked for by name.
 * registerScreens() fills the table through the templated add(), whose factory makes a new widget
 * from the AppContext on each call.
 */
#include "client/frame/screenregistry.h"

#include "client/frame/appcontext.h"
#include "client/screens/academics/assessments.h"
#include "client/screens/attendance/attendance.h"
#include "client/screens/communication/communication.h"
#include "client/screens/finance/finance.h"
#include "client/screens/marks/markentryscreen.h"
#include "client/screens/people/schools.h"
#include "client/screens/people/staff.h"
#include "client/screens/settings/settings.h"
#include "client/screens/welfare/boarding.h"
#include "client/screens/welfare/conduct.h"

// One include and one line per screen.

using namespace Qt::StringLiterals;

namespace kitabora {

void ScreenRegistry::add(const QString& screen, ScreenFactory factory) {
    // Adding a name a second time replaces the earlier factory.
    m_factories.insert(screen, std::move(factory));
}

bool ScreenRegistry::contains(const QString& screen) const {
    return m_factories.contains(screen);
}

QWidget* ScreenRegistry::create(const QString& screen, AppContext& context) const {
    const auto it = m_factories.constFind(screen);
    // The registry keeps no pointer to the widget it returns, so two calls give two separate
    // screens.
    return it == m_factories.cend() ? nullptr : (*it)(context);
}

void registerScreens(ScreenRegistry& registry) {
    // The text must equal the screen column of the route table, which can differ from the class
    // name, as with MarkEntryScreen under "MarkEntry".
    registry.add<Staff>(u"Staff"_s);
    registry.add<Schools>(u"Schools"_s);
    registry.add<Attendance>(u"Attendance"_s);
    registry.add<Conduct>(u"Conduct"_s);
    registry.add<Communication>(u"Communication"_s);
    registry.add<Finance>(u"Finance"_s);
    registry.add<MarkEntryScreen>(u"MarkEntry"_s);
    registry.add<Assessments>(u"Assessments"_s);
    registry.add<Boarding>(u"Boarding"_s);
    registry.add<Settings>(u"SettingsPage"_s);
}

} // namespace kitabora
