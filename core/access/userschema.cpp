/*
 * Describes how accounts and their assignments are stored in two tables and how both are loaded
 * and written in one bootstrap step. The describe functions pair table columns with client names
 * and members, and userAssignmentFromRow rebuilds one assignment from a row. usersStep reads the
 * assignments first, grouped by user, and then hands each account its own group. Writing goes out
 * from the accounts, with their assignments as child rows.
 */
#include "core/access/users.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// A parent's bootstrap carries the parent's own assignment rows.
const RecordDescription<UserAssignment>& describe(Tag<UserAssignment>) {
    using R = UserAssignment;
    // user_id and school_id have an empty client name and no member, because UserAssignment does
    // not hold them. Which account an assignment belongs to is known only from the list it sits
    // in.
    static constexpr Column<R> columns[] = {
        {"user_id", "", Text},
        {"type", "type", Text, &R::type},
        {"class_id", "classId", OptionalText, &R::classId},
        {"stream_id", "streamId", OptionalText, &R::streamId},
        {"subject_id", "subjectId", OptionalText, &R::subjectId},
        {"department_id", "departmentId", OptionalText, &R::departmentId},
        {"student_id", "studentId", OptionalText, &R::studentId},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "user_assignments"_L1,
                                                      .parent = ParentView::OwnUser,
                                                      .ownUserColumn = "user_id"_L1,
                                                      .columns = columns};
    // The function returns a reference, so the description and the columns it refers to are static
    // and outlive the call.
    return description;
}

// A parent's bootstrap carries the parent's own account only.
const RecordDescription<AppUser>& describe(Tag<AppUser>) {
    using R = AppUser;
    // The "assignments" entry is the reverse case of user_id above: it has a client name but no
    // column, since the list is kept in user_assignments.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"email", "email", Text, &R::email},
        {"phone", "phone", Text, &R::phone},
        {"role", "role", Text, &R::role},
        {"staff_id", "staffId", OptionalText, &R::staffId},
        {"", "assignments", Json, json<&R::assignments>()},
        {"status", "status", Text, &R::status},
        {"last_active", "lastActive", Text, &R::lastActive},
    };
    static constexpr RecordDescription<R> description{.table = "app_users"_L1,
                                                      .parent = ParentView::OwnUser,
                                                      .ownUserColumn = "id"_L1,
                                                      .columns = columns};
    return description;
}

// Ids are textOrEmpty of their columns: a missing one is an empty id, not none.
UserAssignment userAssignmentFromRow(WireTableReader& row) {
    const QString type = row.text("type"_L1);
    UserAssignment a;
    if (type == u"classTeacherOf") {
        a.type = type;
        a.classId = row.text("class_id"_L1);
        a.streamId = row.text("stream_id"_L1);
    } else if (type == u"subjectTeacherOf") {
        a.type = type;
        a.subjectId = row.text("subject_id"_L1);
        a.classId = row.text("class_id"_L1);
    } else if (type == u"hodOf") {
        a.type = type;
        a.departmentId = row.text("department_id"_L1);
    } else {
        // The type is set to the literal instead of copied from the row, so an unknown type does
        // not survive loading and is "guardianOf" from then on.
        a.type = u"guardianOf"_s;
        a.studentId = row.text("student_id"_L1);
    }
    return a;
}

BootstrapStep usersStep() {
    return {tablesOf<UserAssignment, AppUser>(),
            [](BootstrapLoad& in) {
                QHash<QString, QList<UserAssignment>> assignments;
                // This has to come before the accounts are replaced, because the callback below
                // reads the finished map. If it fails, the step ends with the account list
                // untouched.
                if (!in.group<UserAssignment>("user_id"_L1, userAssignmentFromRow, assignments))
                    return false;
                return in.replace(in.stores().users.users, [&](AppUser& u, WireTableReader&) {
                    // The lookup needs u.id to be filled already. An account without assignment
                    // rows is not in the map, and value() then gives an empty list.
                    u.assignments = assignments.value(u.id);
                });
            },
            [](BootstrapWrite& out) {
                out.rowsWithChildren(out.stores().users.users, &AppUser::assignments, "user_id"_L1);
            }};
}

} // namespace kitabora
