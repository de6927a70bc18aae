/*
 * Keeps the fixed tables of roles, their capabilities and the pages, and answers lookups in them
 * as Qt strings. Capability text is the link between the tables: a grant in a role's list opens
 * the page in kNavigation that carries the same text. The role lookups go through findRole, and
 * roleSummaries joins both tables to turn a role's page grants into sidebar labels. The tables are
 * constexpr, so calls share no changing state and may come in any order.
 */
#include "core/access/roles.h"

#include <span>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

using Grants = std::span<const char16_t* const>;

// The order counts: roleGrants returns it unchanged and roleSummaries lists pages by it. Conduct
// and Boarding therefore come last among this role's pages, although the sidebar places them right
// after Students.
constexpr const char16_t* kPrincipal[] = {u"nav:dashboard",
                                          u"nav:results",
                                          u"nav:assessments",
                                          u"nav:staff-attendance",
                                          u"nav:attendance",
                                          u"nav:academics",
                                          u"nav:students",
                                          u"nav:staff",
                                          u"nav:schools",
                                          u"nav:finance",
                                          u"nav:communication",
                                          u"nav:library",
                                          u"nav:inventory",
                                          u"nav:transport",
                                          u"nav:analytics",
                                          u"nav:settings",
                                          u"action:compose-message",
                                          u"action:unlock-assessment",
                                          u"action:manage-assessments",
                                          u"action:edit-grading",
                                          u"action:edit-school-settings",
                                          u"action:edit-report-comments",
                                          u"nav:conduct",
                                          u"action:log-conduct",
                                          u"action:resolve-conduct",
                                          u"nav:boarding"};
// Each entry here is also in kPrincipal, but the lists are written out separately and nothing is
// inherited. A capability meant for both roles has to be added to both. The ten left out are
// finance, library, inventory, transport and settings, and the five actions for unlocking,
// managing assessments and editing.
constexpr const char16_t* kDeputy[] = {
    u"nav:dashboard",  u"nav:results",        u"nav:assessments",        u"nav:staff-attendance",
    u"nav:attendance", u"nav:academics",      u"nav:students",           u"nav:staff",
    u"nav:schools",    u"nav:communication",  u"nav:analytics",          u"action:compose-message",
    u"nav:conduct",    u"action:log-conduct", u"action:resolve-conduct", u"nav:boarding"};
// Shares only nav:conduct and action:log-conduct with kPrincipal. nav:my-class is not granted here
// or in any other role list, so a lookup by role alone answers false for it.
constexpr const char16_t* kTeacher[] = {
    u"nav:my-timetable", u"nav:mark-entry",     u"nav:my-assessments", u"nav:class-insights",
    u"nav:my-subjects",  u"nav:my-performance", u"nav:my-attendance",  u"nav:announcements",
    u"nav:conduct",      u"action:log-conduct"};
// Three pages and one action, so the role's summary shows Finance, Communication and Announcements
// and leaves the message action out.
constexpr const char16_t* kBursar[] = {u"nav:finance", u"nav:communication", u"nav:announcements",
                                       u"action:compose-message"};
// Holds nav:settings and action:edit-school-settings as two separate grants: the first opens the
// page, the second is its own capability, and neither implies the other in roleGrants.
constexpr const char16_t* kAdmin[] = {u"nav:schools",
                                      u"nav:students",
                                      u"nav:staff",
                                      u"nav:library",
                                      u"nav:inventory",
                                      u"nav:transport",
                                      u"nav:communication",
                                      u"nav:settings",
                                      u"action:compose-message",
                                      u"action:edit-school-settings",
                                      u"nav:boarding"};

// The span does not own its entries. It points at the arrays above, which last as long as the
// program, and takes its length from them, so adding a grant needs no count to be updated. The {}
// given for parents is an empty span, and loops over it simply do not run.
struct RoleSpec {
    const char16_t* role;
    const char16_t* label;
    const char16_t* description;
    Grants grants;
};

// Parents hold nothing of their own: the parent rule in can() decides for them.
constexpr RoleSpec kRoles[] = {
    {u"principal", u"Principal",
     u"Full access within the school: results analysis, assessment locking, staff attendance, "
     u"grading "
     u"configuration and settings.",
     kPrincipal},
    {u"deputy", u"Deputy Head",
     u"Academic oversight \u2014 results, assessments and attendance \u2014 without settings, "
     u"grading "
     u"config or unlock powers.",
     kDeputy},
    {u"teacher", u"Teacher",
     u"Own timetable, mark entry for own teaching allocations, own performance and attendance. "
     u"Class-teacher and HOD powers come from assignments, not the role.",
     kTeacher},
    {u"bursar", u"Bursar", u"Finance module: fees, invoicing, receipts, expenses, plus messaging.",
     kBursar},
    {u"admin", u"Administrator",
     u"Operations: school structure, student and staff records, library, inventory, transport and "
     u"school profile settings.",
     kAdmin},
    {u"parent",
     u"Parent",
     u"Own children only, and only while the school has the parent portal enabled: results for "
     u"completed assessments, attendance, fees, announcements and a simplified strengths view. "
     u"Never "
     u"rankings or other students.",
     {}},
};

// Plain pointers to literals let the table be constexpr; navigationTable turns them into the
// QString form that callers get.
struct NavSpec {
    const char16_t* path;
    const char16_t* label;
    const char16_t* capability;
};

// The row order is the order navigationTable returns. Each capability must stay unique, because
// navLabelOf stops at the first match and a second page with the same capability would never give
// its label. A page may have no role list behind it, as with nav:my-children and nav:my-class.
constexpr NavSpec kNavigation[] = {
    {u"/", u"Dashboard", u"nav:dashboard"},
    {u"/my-children", u"My Children", u"nav:my-children"},
    {u"/timetable", u"My Timetable", u"nav:my-timetable"},
    {u"/my-class", u"My Class", u"nav:my-class"},
    {u"/marks", u"Mark Entry", u"nav:mark-entry"},
    {u"/my-assessments", u"My Assessments", u"nav:my-assessments"},
    {u"/class-insights", u"Class Insights", u"nav:class-insights"},
    {u"/my-subjects", u"My Subjects", u"nav:my-subjects"},
    {u"/my-performance", u"My Performance", u"nav:my-performance"},
    {u"/my-attendance", u"My Attendance", u"nav:my-attendance"},
    {u"/results", u"Results", u"nav:results"},
    {u"/assessments", u"Assessments", u"nav:assessments"},
    {u"/staff-attendance", u"Staff Attendance", u"nav:staff-attendance"},
    {u"/attendance", u"Attendance", u"nav:attendance"},
    {u"/academics", u"Academics", u"nav:academics"},
    {u"/students", u"Students", u"nav:students"},
    {u"/conduct", u"Conduct", u"nav:conduct"},
    {u"/boarding", u"Boarding", u"nav:boarding"},
    {u"/staff", u"Staff", u"nav:staff"},
    {u"/schools", u"Schools", u"nav:schools"},
    {u"/finance", u"Finance", u"nav:finance"},
    {u"/announcements", u"Announcements", u"nav:announcements"},
    {u"/communication", u"Communication", u"nav:communication"},
    {u"/library", u"Library", u"nav:library"},
    {u"/inventory", u"Inventory", u"nav:inventory"},
    {u"/transport", u"Transport", u"nav:transport"},
    {u"/analytics", u"Analytics", u"nav:analytics"},
    {u"/settings", u"Settings", u"nav:settings"},
};

// The comparison is exact, so "Teacher" does not find "teacher". The pointer leads into the
// constant table and stays valid; callers must handle nullptr, which means the role is unknown.
const RoleSpec* findRole(QStringView role) {
    for (const RoleSpec& r : kRoles)
        if (role == QStringView(r.role))
            return &r;
    return nullptr;
}

// A capability without a page comes back as its own text, so a misspelt "nav:" grant appears in a
// summary as raw text instead of vanishing.
QString navLabelOf(QStringView capability) {
    for (const NavSpec& n : kNavigation)
        if (capability == QStringView(n.capability))
            return QString::fromUtf16(n.label);
    return capability.toString();
}

} // namespace

QList<NavEntry> navigationTable() {
    QList<NavEntry> out;
    out.reserve(std::size(kNavigation));
    for (const NavSpec& n : kNavigation)
        out.append({QString::fromUtf16(n.path), QString::fromUtf16(n.label),
                    QString::fromUtf16(n.capability)});
    return out;
}

QStringList roleNames() {
    QStringList out;
    for (const RoleSpec& r : kRoles)
        out.append(QString::fromUtf16(r.role));
    return out;
}

// Yields the whole list, actions as well as pages. Parents and unknown roles both give an empty
// list, so the result cannot tell the two apart; roleNames can.
QStringList roleGrants(QStringView role) {
    QStringList out;
    if (const RoleSpec* r = findRole(role))
        for (const char16_t* g : r->grants)
            out.append(QString::fromUtf16(g));
    return out;
}

// Answers for one capability by comparing views, without building the list of strings that the
// overload above returns. For "parent" the loop has nothing to visit and the answer is false
// whatever is asked.
bool roleGrants(QStringView role, QStringView capability) {
    const RoleSpec* r = findRole(role);
    if (!r)
        return false;
    for (const char16_t* g : r->grants)
        if (capability == QStringView(g))
            return true;
    return false;
}

QString roleLabel(QStringView role) {
    const RoleSpec* r = findRole(role);
    return r ? QString::fromUtf16(r->label) : role.toString();
}

// Unlike roleLabel, an unknown role gives a null string here, because its raw name would not serve
// as a description.
QString roleDescription(QStringView role) {
    const RoleSpec* r = findRole(role);
    return r ? QString::fromUtf16(r->description) : QString();
}

// Walks the roles in table order and derives each page list from the grants at every call, so a
// changed grant shows up without a second list to maintain. The parent summary keeps its label and
// description but has no pages.
QList<RoleSummary> roleSummaries() {
    QList<RoleSummary> out;
    for (const RoleSpec& r : kRoles) {
        RoleSummary summary{QString::fromUtf16(r.role),
                            QString::fromUtf16(r.label),
                            QString::fromUtf16(r.description),
                            {}};
        for (const char16_t* g : r.grants) {
            const QStringView capability(g);
            // Grants starting with "action:" open no page. Without this test navLabelOf would
            // return their raw text and they would be listed as pages.
            if (!capability.startsWith(u"nav:"))
                continue;
            const QString label = navLabelOf(capability);
            // Labels are what the reader sees, so two grants leading to the same label are listed
            // once, at the place of the first.
            if (!summary.pages.contains(label))
                summary.pages.append(label);
        }
        out.append(summary);
    }
    return out;
}

} // namespace kitabora
