/*
 * Decides which capabilities a user has and which student and staff records those reach. can()
 * answers for a capability in general, from the school settings, the role, class teacher
 * assignments and teaching allocations. The student rules build on it: they first require the same
 * school, then narrow the answer to the student's stream unless the user has a wider right.
 * Allocations come from teachingAllocations, so a check may be what first derives a school's
 * group.
 */
#include "core/access/access.h"

#include "core/academics/subjects.h"
#include "core/people/students.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool isAnyOf(QStringView capability, std::initializer_list<QStringView> options) {
    for (QStringView o : options)
        if (capability == o)
            return true;
    return false;
}

// What a user may do with one student's records, worked out from the
// student's stream (matched by name within the student's school).
struct StudentAccess {
    // Empty when no stream of the student's school has the student's stream name; the stream-based
    // rules then refuse.
    std::optional<QString> streamId;
    bool teachesStream = false;
};

StudentAccess studentAccess(const Stores& stores, const AppUser& user, const Student& student) {
    StudentAccess access;
    if (const auto stream = streamByName(stores, student.schoolId, student.stream))
        access.streamId = stream->id;
    // Without a stream or a staff record no allocation can match, so the allocations are not
    // fetched at all.
    if (!access.streamId || !user.staffId)
        return access;
    // Reads the allocations of the user's school, not the student's; callers compare the two
    // schools beforehand.
    for (const TeachingAllocation& a : teachingAllocations(stores, user.schoolId))
        if (a.staffId == *user.staffId && a.streamId == *access.streamId) {
            access.teachesStream = true;
            break;
        }
    return access;
}

bool sameSchool(const AppUser& user, const Student& student) {
    return user.schoolId == student.schoolId;
}

bool isLeadership(const AppUser& user) {
    return user.role == u"principal" || user.role == u"deputy";
}

// Both sides must be present before they are compared, so a user without a class and a student
// without a known stream do not count as a match.
bool classTeacherOfStream(const AppUser& user, const StudentAccess& access) {
    const auto own = classTeacherStreamId(user);
    return own && access.streamId && *own == *access.streamId;
}

// The shared shape of the conduct rules before the role-specific step.
bool conductGate(const Stores& stores, const AppUser* user, const Student& student,
                 QStringView capability) {
    // The null test has to come first, since the later operands dereference user.
    return user && sameSchool(*user, student) && user->role != u"parent" &&
           can(stores, user, capability);
}

} // namespace

bool can(const Stores& stores, const AppUser* user, QStringView capability) {
    if (!user)
        return false;
    const SchoolSettings settings = schoolSettings(stores, user->schoolId);
    // Parents are settled here and never reach the role or assignment rules below: they get two
    // pages while the portal is enabled and nothing otherwise.
    if (user->role == u"parent")
        return settings.parentPortalEnabled &&
               isAnyOf(capability, {u"nav:my-children", u"nav:announcements"});
    // Tested before roleGrants so that a school with boarding turned off hides the page even from
    // roles that are granted it.
    if (capability == u"nav:boarding" && !settings.boardingEnabled)
        return false;
    if (roleGrants(user->role, capability))
        return true;
    // Being a class teacher of any stream is enough at this point. Whether it is the right stream
    // for a given student is left to rules such as canResolveConduct.
    if (isAnyOf(capability,
                {u"nav:my-class", u"action:edit-report-comments", u"action:resolve-conduct"}) &&
        isClassTeacher(*user))
        return true;
    // A deputy gets the teaching pages only while holding at least one allocation, so these pages
    // can come and go as allocations change.
    if (isAnyOf(capability, {u"nav:mark-entry", u"nav:my-assessments", u"nav:class-insights"}) &&
        user->role == u"deputy" && user->staffId && hasTeachingAllocations(stores, *user))
        return true;
    return false;
}

QList<NavEntry> allowedPages(const Stores& stores, const AppUser* user) {
    QList<NavEntry> out;
    if (!user)
        return out;
    for (const NavEntry& entry : navigationTable())
        if (can(stores, user, entry.capability))
            out.append(entry);
    return out;
}

QString homePath(const Stores& stores, const AppUser* user) {
    const QList<NavEntry> pages = allowedPages(stores, user);
    return pages.isEmpty() ? u"/"_s : pages.first().path;
}

bool isClassTeacher(const AppUser& user) {
    for (const UserAssignment& a : user.assignments)
        if (a.type == u"classTeacherOf")
            return true;
    return false;
}

// Only the first classTeacherOf assignment counts; a second one would satisfy isClassTeacher but
// its stream would not be compared.
std::optional<QString> classTeacherStreamId(const AppUser& user) {
    for (const UserAssignment& a : user.assignments)
        if (a.type == u"classTeacherOf")
            return a.streamId;
    return std::nullopt;
}

bool hasTeachingAllocations(const Stores& stores, const AppUser& user) {
    if (!user.staffId)
        return false;
    for (const TeachingAllocation& a : teachingAllocations(stores, user.schoolId))
        if (a.staffId == *user.staffId)
            return true;
    return false;
}

bool canViewStudent(const Stores& stores, const AppUser* user, const Student& student) {
    if (!user || !sameSchool(*user, student))
        return false;
    // This capability opens every student of the user's own school, whatever the stream; other
    // users need a link to the student's stream.
    if (can(stores, user, u"nav:students"))
        return true;
    const StudentAccess access = studentAccess(stores, *user, student);
    if (!access.streamId)
        return false;
    return classTeacherOfStream(*user, access) || access.teachesStream;
}

bool canViewConduct(const Stores& stores, const AppUser* user, const Student& student) {
    if (!conductGate(stores, user, student, u"nav:conduct"))
        return false;
    // Principals and deputies need no link to the stream, but they get here only if the gate has
    // granted the capability.
    if (isLeadership(*user))
        return true;
    const StudentAccess access = studentAccess(stores, *user, student);
    return classTeacherOfStream(*user, access) || access.teachesStream;
}

bool canLogConduct(const Stores& stores, const AppUser* user, const Student& student) {
    if (!conductGate(stores, user, student, u"action:log-conduct"))
        return false;
    if (isLeadership(*user))
        return true;
    const StudentAccess access = studentAccess(stores, *user, student);
    return classTeacherOfStream(*user, access) || access.teachesStream;
}

bool canResolveConduct(const Stores& stores, const AppUser* user, const Student& student) {
    if (!conductGate(stores, user, student, u"action:resolve-conduct"))
        return false;
    if (isLeadership(*user))
        return true;
    // A class teacher of another stream passes the gate, because can() grants this capability to
    // any class teacher, and is refused here by the stream comparison.
    return classTeacherOfStream(*user, studentAccess(stores, *user, student));
}

// The school is compared as well as the staff id, so an equal id in another school does not match.
// A user without a staff record owns none.
bool isOwnStaffRecord(const AppUser* user, const QString& schoolId, const QString& staffId) {
    return user && user->staffId && user->schoolId == schoolId && *user->staffId == staffId;
}

} // namespace kitabora
