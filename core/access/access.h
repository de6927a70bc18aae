#pragma once

#include "core/access/roles.h"
#include "core/access/users.h"

#include <optional>

namespace kitabora {

struct Stores;
struct Student;

// Every rule reads the current stores (settings, allocations) on each call,
// so a change takes effect at the next redraw. A null user is refused.

bool can(const Stores& stores, const AppUser* user, QStringView capability);
// Navigation-table entries the user may open, in table order.
QList<NavEntry> allowedPages(const Stores& stores, const AppUser* user);
// The first allowed page, or "/" when there is none.
QString homePath(const Stores& stores, const AppUser* user);

bool isClassTeacher(const AppUser& user);
std::optional<QString> classTeacherStreamId(const AppUser& user);
// The user's staff record teaches at least one stream of the user's school.
bool hasTeachingAllocations(const Stores& stores, const AppUser& user);

bool canViewStudent(const Stores& stores, const AppUser* user, const Student& student);
bool canViewConduct(const Stores& stores, const AppUser* user, const Student& student);
bool canLogConduct(const Stores& stores, const AppUser* user, const Student& student);
// Class teachers of the student's stream only; teaching it is not enough.
bool canResolveConduct(const Stores& stores, const AppUser* user, const Student& student);

bool isOwnStaffRecord(const AppUser* user, const QString& schoolId, const QString& staffId);
// Any record carrying `schoolId` and `staffId` (teaching allocations, lessons).
template <typename Record> bool isOwnStaffRecord(const AppUser* user, const Record& record) {
    return isOwnStaffRecord(user, record.schoolId, record.staffId);
}

} // namespace kitabora
