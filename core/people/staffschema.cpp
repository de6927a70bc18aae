/*
 * Ties staff members and leave requests to their tables and supplies the two bootstrap steps that
 * load and write them. The Tag argument picks the describe overload, which hands out a fixed list
 * of columns. Both steps work on the staff part of Stores, one on its members list and the other
 * on its leaveRequests list.
 */
#include "core/people/staff.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<StaffMember>& describe(Tag<StaffMember>) {
    using R = StaffMember;
    // A row joins a column name and a camelCase name to a value type and a member. tsc_number is
    // OptionalText because a member of staff may have none, and subjects needs the json accessor
    // instead of a plain member pointer.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"staff_no", "staffNo", Text, &R::staffNo},
        {"name", "name", Text, &R::name},
        {"role", "role", Text, &R::role},
        {"department", "department", Text, &R::department},
        {"position", "position", Text, &R::position},
        {"phone", "phone", Text, &R::phone},
        {"email", "email", Text, &R::email},
        {"employment_type", "employmentType", Text, &R::employmentType},
        {"tsc_number", "tscNumber", OptionalText, &R::tscNumber},
        {"subjects", "subjects", Json, json<&R::subjects>()},
        {"join_date", "joinDate", Text, &R::joinDate},
        {"status", "status", Text, &R::status},
    };
    // Static, so the reference handed back stays valid after the call.
    static constexpr RecordDescription<R> description{
        .table = "staff"_L1, .section = Section::Typed, .columns = columns};
    return description;
}

const RecordDescription<LeaveRequest>& describe(Tag<LeaveRequest>) {
    using R = LeaveRequest;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"staff_id", "staffId", Text, &R::staffId},
        {"staff_name", "staffName", Text, &R::staffName},
        {"type", "type", Text, &R::type},
        {"start_date", "startDate", Text, &R::startDate},
        {"end_date", "endDate", Text, &R::endDate},
        {"days", "days", Integer, &R::days},
        {"reason", "reason", Text, &R::reason},
        {"status", "status", Text, &R::status},
    };
    static constexpr RecordDescription<R> description{.table = "leave_requests"_L1,
                                                      .columns = columns};
    return description;
}

// Loading replaces the whole members list, while writing passes on only what staffOf returns for
// the school being written.
BootstrapStep staffStep() {
    return {tablesOf<StaffMember>(),
            [](BootstrapLoad& in) { return in.replace(in.stores().staff.members); },
            [](BootstrapWrite& out) { out.typed(staffOf(out.stores(), out.schoolId())); }};
}

BootstrapStep leaveRequestsStep() {
    return tableStep<&Stores::staff, &StaffStore::leaveRequests>();
}

} // namespace kitabora
