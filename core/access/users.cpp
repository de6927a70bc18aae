#include "core/access/users.h"

#include "core/store/stores.h"
#include "core/util/records.h"
#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

QList<AppUser> usersOf(const Stores& stores, const QString& schoolId)
{
    return ofSchool(stores.users.users, schoolId);
}

const AppUser* userById(const Stores& stores, const QString& userId)
{
    for (const AppUser& u : stores.users.users)
        if (u.id == userId)
            return &u;
    return nullptr;
}

UserAssignment userAssignmentFromJson(const QJsonObject& o)
{
    return {textOrEmpty(o[u"type"]),         optionalText(o[u"classId"]),
            optionalText(o[u"streamId"]),    optionalText(o[u"subjectId"]),
            optionalText(o[u"departmentId"]), optionalText(o[u"studentId"])};
}

AppUser appUserFromJson(const QJsonObject& o)
{
    AppUser u;
    u.id = textOrEmpty(o[u"id"]);
    u.schoolId = textOrEmpty(o[u"schoolId"]);
    u.name = textOrEmpty(o[u"name"]);
    u.email = textOrEmpty(o[u"email"]);
    u.phone = textOrEmpty(o[u"phone"]);
    u.role = textOrEmpty(o[u"role"]);
    u.staffId = optionalText(o[u"staffId"]);
    for (const QJsonValue& a : o[u"assignments"].toArray())
        u.assignments.append(userAssignmentFromJson(a.toObject()));
    u.status = textOrEmpty(o[u"status"]);
    u.lastActive = textOrEmpty(o[u"lastActive"]);
    return u;
}

QJsonObject toJson(const UserAssignment& r)
{
    QJsonObject o{{u"type"_s, r.type}};
    putOptional(o, u"classId"_s, r.classId);
    putOptional(o, u"streamId"_s, r.streamId);
    putOptional(o, u"subjectId"_s, r.subjectId);
    putOptional(o, u"departmentId"_s, r.departmentId);
    putOptional(o, u"studentId"_s, r.studentId);
    return o;
}

QJsonObject toJson(const AppUser& r)
{
    QJsonArray assignments;
    for (const UserAssignment& a : r.assignments)
        assignments.append(toJson(a));
    QJsonObject o{{u"id"_s, r.id},           {u"schoolId"_s, r.schoolId}, {u"name"_s, r.name},
                  {u"email"_s, r.email},     {u"phone"_s, r.phone},       {u"role"_s, r.role},
                  {u"assignments"_s, assignments}, {u"status"_s, r.status}, {u"lastActive"_s, r.lastActive}};
    putOptional(o, u"staffId"_s, r.staffId);
    return o;
}

} // namespace kitabora
