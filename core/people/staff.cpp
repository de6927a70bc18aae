/*
 * Reads staff and leave requests from the stores by school, or one member by id, and returns them
 * by value.
 */
#include "core/people/staff.h"

#include "core/store/stores.h"
#include "core/util/records.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QList<StaffMember> staffOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.staff.members, schoolId);
}

QList<LeaveRequest> leaveRequestsOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.staff.leaveRequests, schoolId);
}

// Searches across schools and returns a copy of the first match, or nullopt.
std::optional<StaffMember> staffById(const Stores& stores, const QString& staffId) {
    for (const StaffMember& m : stores.staff.members)
        if (m.id == staffId)
            return m;
    return std::nullopt;
}

} // namespace kitabora
