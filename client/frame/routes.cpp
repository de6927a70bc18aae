/*
 * Decides which screen a path leads to and whether a user may open it. matchRoute() checks the
 * path against one constant table, with a separate branch for student profile paths.
 * guardRedirect() builds on it: it asks can() about the matched route's capability and answers
 * with the user's home path when there is no match or no right.
 */
#include "client/frame/routes.h"

#include "core/access/access.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
// Ends with a slash, so "/students" itself doesn't start with it and is matched as an ordinary
// path.
const QString kProfilePrefix = u"/students/"_s;
}

const QList<Route>& routeTable() {
    static const QList<Route> table = {
        {u"/"_s, u"nav:dashboard"_s, u"Dashboard"_s},
        {u"/my-children"_s, u"nav:my-children"_s, u"ParentPortal"_s},
        {u"/timetable"_s, u"nav:my-timetable"_s, u"MyTimetable"_s},
        {u"/my-class"_s, u"nav:my-class"_s, u"MyClass"_s},
        {u"/marks"_s, u"nav:mark-entry"_s, u"MarkEntry"_s},
        {u"/my-assessments"_s, u"nav:my-assessments"_s, u"TeacherAssessments"_s},
        {u"/class-insights"_s, u"nav:class-insights"_s, u"ClassInsights"_s},
        {u"/my-subjects"_s, u"nav:my-subjects"_s, u"MySubjects"_s},
        {u"/my-performance"_s, u"nav:my-performance"_s, u"MyPerformance"_s},
        {u"/my-attendance"_s, u"nav:my-attendance"_s, u"MyAttendance"_s},
        {u"/announcements"_s, u"nav:announcements"_s, u"Communication"_s},
        {u"/results"_s, u"nav:results"_s, u"Results"_s},
        {u"/assessments"_s, u"nav:assessments"_s, u"Assessments"_s},
        {u"/staff-attendance"_s, u"nav:staff-attendance"_s, u"StaffAttendance"_s},
        {u"/attendance"_s, u"nav:attendance"_s, u"Attendance"_s},
        {u"/academics"_s, u"nav:academics"_s, u"Academics"_s},
        {u"/students"_s, u"nav:students"_s, u"Students"_s},
        {u"/conduct"_s, u"nav:conduct"_s, u"Conduct"_s},
        {u"/boarding"_s, u"nav:boarding"_s, u"Boarding"_s},
        {u"/students/<id>"_s, QString(), u"StudentProfile"_s},
        {u"/staff"_s, u"nav:staff"_s, u"Staff"_s},
        {u"/schools"_s, u"nav:schools"_s, u"Schools"_s},
        {u"/finance"_s, u"nav:finance"_s, u"Finance"_s},
        {u"/communication"_s, u"nav:communication"_s, u"Communication"_s},
        {u"/library"_s, u"nav:library"_s, u"LibraryModule"_s},
        {u"/inventory"_s, u"nav:inventory"_s, u"Inventory"_s},
        {u"/transport"_s, u"nav:transport"_s, u"Transport"_s},
        {u"/analytics"_s, u"nav:analytics"_s, u"Analytics"_s},
        {u"/settings"_s, u"nav:settings"_s, u"SettingsPage"_s},
    };
    return table;
}

std::optional<RouteMatch> matchRoute(const QString& path) {
    // "/students/42" gives the id "42" and the StudentProfile row. "/students/" (empty id) and
    // "/students/42/x" (a slash in the id) match nothing. The id is not looked up here, so a match
    // doesn't mean that such a student exists.
    if (path.startsWith(kProfilePrefix)) {
        const QString id = path.mid(kProfilePrefix.size());
        if (id.isEmpty() || id.contains(u'/'))
            return std::nullopt;
        for (const Route& r : routeTable())
            if (r.screen == u"StudentProfile")
                return RouteMatch{r, id};
    }
    for (const Route& r : routeTable())
        if (r.path == path)
            return RouteMatch{r, QString()};
    return std::nullopt;
}

std::optional<QString> guardRedirect(const Stores& stores, const AppUser* user,
                                     const QString& path) {
    const auto match = matchRoute(path);
    // An empty capability lets the path through without asking can(), which is how the profile
    // route passes for any user, even a null one.
    if (match && (match->route.capability.isEmpty() || can(stores, user, match->route.capability)))
        return std::nullopt;
    const QString home = homePath(stores, user);
    // Home is let through even if the check above refused it; sending a path to itself would get
    // the user nowhere.
    if (home == path)
        return std::nullopt;
    return home;
}

} // namespace kitabora
