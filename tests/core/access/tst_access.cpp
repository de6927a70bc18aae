/*
 * Puts access questions to the demonstration data and compares the answers as text. Each table
 * entry names a change to the stores, an account, a kind of check, its subject and the expected
 * answer. decisions() builds its own Stores object, applies the change, looks up the account and
 * hands the question to evaluate(), which calls the matching access function and turns a boolean,
 * a path or a page list into a string. That lets one table hold every kind of decision. The
 * remaining tests pin the role summaries, the navigation table with its labels, and the rule for
 * recognising one's own staff record.
 */
#include "core/academics/subjects.h"
#include "core/access/access.h"
#include "core/people/students.h"
#include "core/store/stores.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

using Setup = void (*)(Stores&);

// Builds an allocation for the first school only, since the school id is fixed and the class id is
// cut out of the stream id.
TeachingAllocation allocation(const QString& staffId, const QString& subjectId,
                              const QString& streamId) {
    // Position 9 of a stream id such as "str-nhh-f4n" is the form digit, here "4", which gives
    // "cls-nhh-f4". This works only for ids of that exact shape with a single digit.
    const QString classId = u"cls-nhh-f"_s + streamId.mid(9, 1);
    // The id joins staff and stream but not the subject, for example
    // "alloc-test-stf-004-str-nhh-f4n". Two subjects taught by one person in one stream would
    // therefore get the same id.
    return {u"alloc-test-"_s + staffId + u'-' + streamId,
            u"sch-nhh"_s,
            staffId,
            subjectId,
            classId,
            streamId};
}

// Fixed allocations for the first school so the record rules do not depend
// on how allocations are derived: Grace Achieng teaches her own 4 North and
// also 3 North, the deputy teaches 4 South, Lucy Chebet teaches 2 North.
void fixedAllocations(Stores& stores) {
    // insert replaces whatever list the school already had under its key, so exactly these four
    // allocations count for it. Other schools keep theirs.
    stores.subjects.allocations.insert(u"sch-nhh"_s,
                                       {allocation(u"stf-004"_s, u"sub-002"_s, u"str-nhh-f4n"_s),
                                        allocation(u"stf-004"_s, u"sub-002"_s, u"str-nhh-f3n"_s),
                                        allocation(u"stf-002"_s, u"sub-006"_s, u"str-nhh-f4s"_s),
                                        allocation(u"stf-010"_s, u"sub-010"_s, u"str-nhh-f2n"_s)});
}

// Reads the settings into a local copy, changes that and writes the whole set back, so fields the
// callback leaves alone keep their values. The callback is a plain function pointer, so a lambda
// passed here cannot capture anything.
void changeSettings(Stores& stores, const QString& schoolId, void (*change)(SchoolSettings&)) {
    SchoolSettings settings = schoolSettings(stores, schoolId);
    change(settings);
    setSchoolSettings(stores, schoolId, settings);
}

// The setup that changes nothing. It lets decisions() call setup without testing for a null
// pointer.
void asDemonstrated(Stores&) {}

// Has to run after fixedAllocations, whose insert would put the deputy's allocation back. Of the
// four fixed allocations it removes the 4 South one and leaves three.
void deputyTeachesNothing(Stores& stores) {
    stores.subjects.allocations[u"sch-nhh"_s].removeIf(
        [](const TeachingAllocation& a) { return a.staffId == u"stf-002"; });
}

// Cuts the link from the account to stf-002 but leaves the allocations of stf-002 in place, so a
// refusal afterwards comes from the account lacking a staff id and not from a lack of teaching.
void deputyWithoutStaffRecord(Stores& stores) {
    for (AppUser& u : stores.users.users)
        if (u.id == u"usr-002")
            u.staffId.reset();
}

void boardingOff(Stores& stores) {
    changeSettings(stores, u"sch-nhh"_s, [](SchoolSettings& s) { s.boardingEnabled = false; });
}

void portalOffFirstSchool(Stores& stores) {
    changeSettings(stores, u"sch-nhh"_s, [](SchoolSettings& s) { s.parentPortalEnabled = false; });
}

void portalOnSecondSchool(Stores& stores) {
    changeSettings(stores, u"sch-mpa"_s, [](SchoolSettings& s) { s.parentPortalEnabled = true; });
}

// Adds a copy of the first base student that differs only in id and stream, so school, class and
// status stay those of a real entry. The base list must not be empty, because first() needs an
// element.
void strayStudent(Stores& stores) {
    Student s = stores.students.base.first();
    s.id = u"stu-stray"_s;
    s.stream = u"9 West"_s;
    stores.students.base.append(s);
}

QString yes(bool b) {
    return b ? u"yes"_s : u"no"_s;
}

// Takes no school, so a student of another school is still found and the refusal has to come from
// the access rule under test, not from a failed lookup.
std::optional<Student> anyStudent(const Stores& stores, const QString& id) {
    for (const Student& s : allStudents(stores))
        if (s.id == id)
            return s;
    return std::nullopt;
}

// Translates a check name into a call and its result into text. An unknown check or student
// returns a message that no table entry expects, so a typing mistake in the table fails with its
// cause in the output.
QString evaluate(const Stores& stores, const AppUser* user, const QString& check,
                 const QString& subject) {
    if (check == u"can")
        return yes(can(stores, user, subject));
    if (check == u"home")
        return homePath(stores, user);
    // "pages" joins the labels in the order allowedPages returns them, so the order is tested too,
    // and an account without pages gives an empty string. "page" only asks whether the subject is
    // among the allowed paths.
    if (check == u"pages" || check == u"page") {
        QStringList labels, paths;
        for (const NavEntry& e : allowedPages(stores, user)) {
            labels << e.label;
            paths << e.path;
        }
        return check == u"pages" ? labels.join(u", ") : yes(paths.contains(subject));
    }
    // The remaining checks take a student id as their subject. The lookup comes before the check
    // name is compared, so a misspelt check with a subject that is no student is reported as an
    // unknown student.
    const std::optional<Student> student = anyStudent(stores, subject);
    if (!student)
        return u"unknown student "_s + subject;
    if (check == u"view")
        return yes(canViewStudent(stores, user, *student));
    if (check == u"viewConduct")
        return yes(canViewConduct(stores, user, *student));
    if (check == u"logConduct")
        return yes(canLogConduct(stores, user, *student));
    if (check == u"resolveConduct")
        return yes(canResolveConduct(stores, user, *student));
    return u"unknown check "_s + check;
}

} // namespace

// Makes the function pointer type known to Qt's meta-type system, which test data columns use to
// store their values. The macro specialises a Qt template and so has to stand outside the
// namespace.
Q_DECLARE_METATYPE(Setup)

class TestAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before decisions() and then calls decisions() once for each entry. The
    // column names must match the QFETCH names there, and the column order must match the order of
    // values in the row helper.
    void decisions_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("userId"); // "" = nobody signed in
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("subject"); // capability, path or student id
        QTest::addColumn<QString>("expected");
        const Setup demo = asDemonstrated;
        // Differs from the list below by Mark Entry, My Assessments and Class Insights, the three
        // pages a deputy gains by teaching.
        const QString deputyPages =
            u"Dashboard, Mark Entry, My Assessments, Class Insights, Results, "
            u"Assessments, Staff Attendance, Attendance, Academics, Students, Conduct, "
            u"Boarding, Staff, Schools, Communication, Analytics"_s;
        const QString deputyPagesNoTeaching =
            u"Dashboard, Results, Assessments, Staff Attendance, Attendance, "
            u"Academics, Students, Conduct, Boarding, Staff, Schools, "
            u"Communication, Analytics"_s;
        // The Setup parameter turns captureless lambdas into function pointers before they reach
        // the stream operator. Streamed directly, a lambda would have its own type and not fit the
        // column.
        auto row = [](const char* name, Setup setup, const QString& user, const QString& check,
                      const QString& subject, const QString& expected) {
            QTest::newRow(name) << setup << user << check << subject << expected;
        };

        // Signed out.
        row("nobody: refused the dashboard", demo, u""_s, u"can"_s, u"nav:dashboard"_s, u"no"_s);
        row("nobody: no pages", demo, u""_s, u"pages"_s, u""_s, u""_s);
        // The fallback "/" is also the principal's home, so a home of "/" alone does not show that
        // the dashboard is allowed. The two entries above settle that for a signed-out visitor.
        row("nobody: home falls back to /", demo, u""_s, u"home"_s, u""_s, u"/"_s);
        row("nobody: may not view a student", demo, u""_s, u"view"_s, u"stu-001"_s, u"no"_s);

        // Pages and homes by role.
        row("teacher: refused /finance", demo, u"usr-011"_s, u"page"_s, u"/finance"_s, u"no"_s);
        row("teacher: refused nav:finance", demo, u"usr-011"_s, u"can"_s, u"nav:finance"_s,
            u"no"_s);
        row("teacher: home is the timetable", demo, u"usr-011"_s, u"home"_s, u""_s,
            u"/timetable"_s);
        // usr-011 and usr-003 share the teacher role. Only the second has a class, so the entries
        // here separate what the role grants from what a class adds.
        row("teacher: no My Class without a class", demo, u"usr-011"_s, u"page"_s, u"/my-class"_s,
            u"no"_s);
        row("class teacher: home is still the timetable", demo, u"usr-003"_s, u"home"_s, u""_s,
            u"/timetable"_s);
        row("class teacher: My Class", demo, u"usr-003"_s, u"page"_s, u"/my-class"_s, u"yes"_s);
        row("class teacher: edits report comments", demo, u"usr-003"_s, u"can"_s,
            u"action:edit-report-comments"_s, u"yes"_s);
        row("teacher: no report comments without a class", demo, u"usr-011"_s, u"can"_s,
            u"action:edit-report-comments"_s, u"no"_s);
        row("principal: home is the dashboard", demo, u"usr-001"_s, u"home"_s, u""_s, u"/"_s);
        row("principal: unlocks assessments", demo, u"usr-001"_s, u"can"_s,
            u"action:unlock-assessment"_s, u"yes"_s);
        row("deputy: may not unlock assessments", demo, u"usr-002"_s, u"can"_s,
            u"action:unlock-assessment"_s, u"no"_s);
        // The whole joined list is compared, so an extra page, a lost page or a changed order each
        // fail.
        row("bursar: exactly three pages", demo, u"usr-012"_s, u"pages"_s, u""_s,
            u"Finance, Announcements, Communication"_s);
        row("bursar: home is finance", demo, u"usr-012"_s, u"home"_s, u""_s, u"/finance"_s);
        row("admin: home is students", demo, u"usr-013"_s, u"home"_s, u""_s, u"/students"_s);
        // Asked for the principal, so the refusal shows that an unlisted capability is not granted
        // even to this role.
        row("unknown capability refused", demo, u"usr-001"_s, u"can"_s, u"nav:everything"_s,
            u"no"_s);

        // A deputy who teaches gets the teaching pages.
        row("deputy teaching: pages", fixedAllocations, u"usr-002"_s, u"pages"_s, u""_s,
            deputyPages);
        // Order matters in this lambda: the fixed list goes in first and the deputy's allocation
        // is then taken out of it.
        row(
            "deputy teaching nothing: pages",
            [](Stores& st) {
                fixedAllocations(st);
                deputyTeachesNothing(st);
            },
            u"usr-002"_s, u"pages"_s, u""_s, deputyPagesNoTeaching);
        // The allocation for stf-002 still exists here, but the account no longer points to that
        // staff member, so Mark Entry must go.
        row(
            "deputy without staff record: no mark entry",
            [](Stores& st) {
                fixedAllocations(st);
                deputyWithoutStaffRecord(st);
            },
            u"usr-002"_s, u"can"_s, u"nav:mark-entry"_s, u"no"_s);
        // usr-015 is the deputy of the second school, which fixedAllocations does not fill, so
        // this entry runs on the stores as demonstration() delivers them.
        row("deputy with derived allocations: mark entry", demo, u"usr-015"_s, u"page"_s,
            u"/marks"_s, u"yes"_s);
        // This deputy does teach in the fixed setup and gets the other teaching pages, so the
        // refusal belongs to the role.
        row("deputy: never the teacher's timetable", fixedAllocations, u"usr-002"_s, u"can"_s,
            u"nav:my-timetable"_s, u"no"_s);
        row("deputy class teacher: My Class", demo, u"usr-015"_s, u"page"_s, u"/my-class"_s,
            u"yes"_s);

        // Boarding switch.
        row("principal: boarding while on", demo, u"usr-001"_s, u"can"_s, u"nav:boarding"_s,
            u"yes"_s);
        row("principal: boarding refused while off", boardingOff, u"usr-001"_s, u"can"_s,
            u"nav:boarding"_s, u"no"_s);
        row("principal: /boarding gone while off", boardingOff, u"usr-001"_s, u"page"_s,
            u"/boarding"_s, u"no"_s);
        row("admin: boarding refused while off", boardingOff, u"usr-013"_s, u"can"_s,
            u"nav:boarding"_s, u"no"_s);
        // Boarding is refused here with no setting changed, unlike the entries above, which first
        // switch it off.
        row("primary principal: no boarding page", demo, u"usr-014"_s, u"page"_s, u"/boarding"_s,
            u"no"_s);

        // Parents.
        row("parent, portal on: pages", demo, u"usr-021"_s, u"pages"_s, u""_s,
            u"My Children, Announcements"_s);
        row("parent, portal on: home", demo, u"usr-021"_s, u"home"_s, u""_s, u"/my-children"_s);
        row("parent: refused the dashboard", demo, u"usr-021"_s, u"can"_s, u"nav:dashboard"_s,
            u"no"_s);
        // usr-023 belongs to the second school. The same account gets both parent pages further
        // down once that school's portal setting is turned on, so the setting decides and not the
        // account.
        row("parent, portal off: no pages", demo, u"usr-023"_s, u"pages"_s, u""_s, u""_s);
        row("parent, portal off: home falls back to /", demo, u"usr-023"_s, u"home"_s, u""_s,
            u"/"_s);
        row("parent, portal switched off", portalOffFirstSchool, u"usr-021"_s, u"can"_s,
            u"nav:my-children"_s, u"no"_s);
        row("parent, portal switched on", portalOnSecondSchool, u"usr-023"_s, u"pages"_s, u""_s,
            u"My Children, Announcements"_s);
        // stu-001 is the child of usr-021, and the portal is on for that school, yet all four
        // record rules refuse. Guardianship gives no way into these staff-side decisions.
        row("parent: never views own child", demo, u"usr-021"_s, u"view"_s, u"stu-001"_s, u"no"_s);
        row("parent: never views conduct", demo, u"usr-021"_s, u"viewConduct"_s, u"stu-001"_s,
            u"no"_s);
        row("parent: never logs conduct", demo, u"usr-021"_s, u"logConduct"_s, u"stu-001"_s,
            u"no"_s);
        row("parent: never resolves conduct", demo, u"usr-021"_s, u"resolveConduct"_s, u"stu-001"_s,
            u"no"_s);

        // Record rules.
        row("principal: views a student", fixedAllocations, u"usr-001"_s, u"view"_s, u"stu-004"_s,
            u"yes"_s);
        row("principal: resolves conduct", fixedAllocations, u"usr-001"_s, u"resolveConduct"_s,
            u"stu-004"_s, u"yes"_s);
        // The deputy's only fixed allocation is 4 South, while the entries for usr-011 reach
        // stu-007 through 2 North. The permission therefore cannot come from teaching the student.
        row("deputy: logs conduct anywhere", fixedAllocations, u"usr-002"_s, u"logConduct"_s,
            u"stu-007"_s, u"yes"_s);
        row("deputy: resolves conduct anywhere", fixedAllocations, u"usr-002"_s,
            u"resolveConduct"_s, u"stu-007"_s, u"yes"_s);
        // A principal is allowed this at their own school, so the four entries for usr-014 show
        // that the school is compared before the role can help.
        row("other school's principal: no student", fixedAllocations, u"usr-014"_s, u"view"_s,
            u"stu-001"_s, u"no"_s);
        row("other school's principal: no conduct view", fixedAllocations, u"usr-014"_s,
            u"viewConduct"_s, u"stu-001"_s, u"no"_s);
        row("other school's principal: no conduct log", fixedAllocations, u"usr-014"_s,
            u"logConduct"_s, u"stu-001"_s, u"no"_s);
        row("other school's principal: no resolving", fixedAllocations, u"usr-014"_s,
            u"resolveConduct"_s, u"stu-001"_s, u"no"_s);
        row("other school's class teacher: no student", fixedAllocations, u"usr-016"_s, u"view"_s,
            u"stu-001"_s, u"no"_s);
        // Viewing a student and viewing conduct are separate decisions: the administrator gets the
        // first and is refused the second for the same student.
        row("admin: views students through the register", fixedAllocations, u"usr-013"_s, u"view"_s,
            u"stu-004"_s, u"yes"_s);
        row("admin: no conduct view", fixedAllocations, u"usr-013"_s, u"viewConduct"_s,
            u"stu-004"_s, u"no"_s);
        row("bursar: no student profile", fixedAllocations, u"usr-012"_s, u"view"_s, u"stu-004"_s,
            u"no"_s);
        // usr-004 is class teacher of 4 North and by the fixed allocations also teaches 3 North.
        // The entries for this account go through own stream, taught stream and neither, with
        // stu-001, stu-005 and stu-004.
        row("class teacher: views own stream", fixedAllocations, u"usr-004"_s, u"view"_s,
            u"stu-001"_s, u"yes"_s);
        row("class teacher: logs for own stream", fixedAllocations, u"usr-004"_s, u"logConduct"_s,
            u"stu-001"_s, u"yes"_s);
        row("class teacher: resolves for own stream", fixedAllocations, u"usr-004"_s,
            u"resolveConduct"_s, u"stu-001"_s, u"yes"_s);
        row("class teacher: views a stream taught", fixedAllocations, u"usr-004"_s, u"view"_s,
            u"stu-005"_s, u"yes"_s);
        row("class teacher: logs for a stream taught", fixedAllocations, u"usr-004"_s,
            u"logConduct"_s, u"stu-005"_s, u"yes"_s);
        // Teaching a stream is enough to view and log, but resolving needs the class itself.
        row("class teacher: may not resolve for a stream taught", fixedAllocations, u"usr-004"_s,
            u"resolveConduct"_s, u"stu-005"_s, u"no"_s);
        row("class teacher: no view of an untaught stream", fixedAllocations, u"usr-004"_s,
            u"view"_s, u"stu-004"_s, u"no"_s);
        row("class teacher: no conduct of an untaught stream", fixedAllocations, u"usr-004"_s,
            u"viewConduct"_s, u"stu-004"_s, u"no"_s);
        // usr-006 has a class, 2 North, but not the one of stu-001, so being a class teacher
        // somewhere is not enough.
        row("other class teacher: may not resolve", fixedAllocations, u"usr-006"_s,
            u"resolveConduct"_s, u"stu-001"_s, u"no"_s);
        row("teacher without class: views conduct of a stream taught", fixedAllocations,
            u"usr-011"_s, u"viewConduct"_s, u"stu-007"_s, u"yes"_s);
        row("teacher without class: logs for a stream taught", fixedAllocations, u"usr-011"_s,
            u"logConduct"_s, u"stu-007"_s, u"yes"_s);
        row("teacher without class: never resolves", fixedAllocations, u"usr-011"_s,
            u"resolveConduct"_s, u"stu-007"_s, u"no"_s);
        // No stream lookup can match "9 West", so a yes here shows that the administrator's view
        // does not depend on the stream.
        row("unmatched stream: register holders see it", strayStudent, u"usr-013"_s, u"view"_s,
            u"stu-stray"_s, u"yes"_s);
        // The counterpart for a class teacher, whose view does depend on the stream. The two setup
        // steps touch different lists, so their order is free here.
        row(
            "unmatched stream: hidden from class teachers",
            [](Stores& st) {
                fixedAllocations(st);
                strayStudent(st);
            },
            u"usr-004"_s, u"view"_s, u"stu-stray"_s, u"no"_s);
    }

    void decisions() {
        QFETCH(Setup, setup);
        QFETCH(QString, userId);
        QFETCH(QString, check);
        QFETCH(QString, subject);
        QFETCH(QString, expected);
        Stores stores = Stores::demonstration();
        setup(stores);
        // An empty id becomes a null user, which stands for nobody signed in. The lookup follows
        // setup, so the account already shows changes such as a removed staff id.
        const AppUser* user = userId.isEmpty() ? nullptr : userById(stores, userId);
        // Without this check a mistyped id would run as a signed-out visitor, and every entry that
        // expects "no" would pass for the wrong reason.
        QVERIFY(userId.isEmpty() || user);
        QCOMPARE(evaluate(stores, user, check, subject), expected);
    }

    // roleSummaries() takes no stores, so nothing that depends on an account or a setting can
    // appear. The deputy has no Mark Entry, the teacher no My Class, and the parent line is empty
    // although usr-021 gets two pages above.
    void roleSummariesComeFromRoleListsOnly() {
        QStringList lines;
        for (const RoleSummary& r : roleSummaries())
            lines << r.label + u": "_s + r.pages.join(u", ");
        QCOMPARE(
            lines,
            (QStringList{
                u"Principal: Dashboard, Results, Assessments, Staff Attendance, Attendance, "
                u"Academics, Students, "
                u"Staff, Schools, Finance, Communication, Library, Inventory, Transport, "
                u"Analytics, Settings, "
                u"Conduct, Boarding"_s,
                u"Deputy Head: Dashboard, Results, Assessments, Staff Attendance, Attendance, "
                u"Academics, "
                u"Students, Staff, Schools, Communication, Analytics, Conduct, Boarding"_s,
                u"Teacher: My Timetable, Mark Entry, My Assessments, Class Insights, My Subjects, "
                u"My Performance, My Attendance, Announcements, Conduct"_s,
                u"Bursar: Finance, Communication, Announcements"_s,
                u"Administrator: Schools, Students, Staff, Library, Inventory, Transport, "
                u"Communication, "
                u"Settings, Boarding"_s,
                u"Parent: "_s}));
        // Index 1 is the deputy, as the ordered comparison above has already established.
        QCOMPARE(roleSummaries().at(1).description,
                 u"Academic oversight \u2014 results, assessments and attendance \u2014 without "
                 u"settings, grading "
                 u"config or unlock powers."_s);
    }

    void navigationTableAndLabels() {
        const QList<NavEntry> table = navigationTable();
        // A failed QCOMPARE leaves the function, so the size check also keeps the indexed reads
        // below from running on a shorter table.
        QCOMPARE(table.size(), 28);
        QCOMPARE(table.first().path, u"/"_s);
        QCOMPARE(table.at(4).label, u"Mark Entry"_s);
        QCOMPARE(table.at(4).path, u"/marks"_s);
        QCOMPARE(table.last().capability, u"nav:settings"_s);
        QCOMPARE(roleLabel(u"deputy"), u"Deputy Head"_s);
        QCOMPARE(roleLabel(u"admin"), u"Administrator"_s);
        // A role without a label comes back unchanged instead of as an empty string.
        QCOMPARE(roleLabel(u"janitor"), u"janitor"_s);
    }

    void ownStaffRecord_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("staffId");
        QTest::addColumn<bool>("expected");
        QTest::newRow("own record") << u"usr-003"_s << u"sch-nhh"_s << u"stf-003"_s << true;
        QTest::newRow("colleague's record")
            << u"usr-003"_s << u"sch-nhh"_s << u"stf-004"_s << false;
        // The staff id matches but the school does not, so both have to agree.
        QTest::newRow("same staff id in another school")
            << u"usr-003"_s << u"sch-mpa"_s << u"stf-003"_s << false;
        // The account has no staff id and the record an empty one. An absent id must not count as
        // equal to an empty string.
        QTest::newRow("account without staff record")
            << u"usr-013"_s << u"sch-nhh"_s << u""_s << false;
        QTest::newRow("nobody") << u""_s << u"sch-nhh"_s << u"stf-003"_s << false;
    }

    void ownStaffRecord() {
        QFETCH(QString, userId);
        QFETCH(QString, schoolId);
        QFETCH(QString, staffId);
        QFETCH(bool, expected);
        const Stores stores = Stores::demonstration();
        const AppUser* user = userId.isEmpty() ? nullptr : userById(stores, userId);
        // Only school and staff id come from the table. The other fields are fixed, so the answer
        // cannot hinge on them.
        const TeachingAllocation record{u"alloc-x"_s, schoolId,        staffId,
                                        u"sub-001"_s, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s};
        QCOMPARE(isOwnStaffRecord(user, record), expected);
    }
};

// Runs the tests without creating an application object, so nothing in them may rely on one. The
// include below brings in the meta-object code that a Q_OBJECT class defined in a .cpp file needs.
QTEST_APPLESS_MAIN(TestAccess)
#include "tst_access.moc"
