#include "core/people/staff.h"

#include "core/store/stores.h"
#include "core/util/records.h"
#include "core/util/wire.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QList<StaffMember> staffOf(const Stores& stores, const QString& schoolId)
{
    return ofSchool(stores.staff.members, schoolId);
}

QList<LeaveRequest> leaveRequestsOf(const Stores& stores, const QString& schoolId)
{
    return ofSchool(stores.staff.leaveRequests, schoolId);
}

std::optional<StaffMember> staffById(const Stores& stores, const QString& staffId)
{
    for (const StaffMember& m : stores.staff.members)
        if (m.id == staffId)
            return m;
    return std::nullopt;
}

StaffMember staffMemberFromJson(const QJsonObject& o)
{
    StaffMember m;
    m.id = textOrEmpty(o[u"id"]);
    m.schoolId = textOrEmpty(o[u"schoolId"]);
    m.staffNo = textOrEmpty(o[u"staffNo"]);
    m.name = textOrEmpty(o[u"name"]);
    m.role = textOrEmpty(o[u"role"]);
    m.department = textOrEmpty(o[u"department"]);
    m.position = textOrEmpty(o[u"position"]);
    m.phone = textOrEmpty(o[u"phone"]);
    m.email = textOrEmpty(o[u"email"]);
    m.employmentType = textOrEmpty(o[u"employmentType"]);
    m.tscNumber = optionalText(o[u"tscNumber"]);
    m.subjects = textList(o[u"subjects"]);
    m.joinDate = textOrEmpty(o[u"joinDate"]);
    m.status = textOrEmpty(o[u"status"]);
    return m;
}

LeaveRequest leaveRequestFromJson(const QJsonObject& o)
{
    LeaveRequest r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.staffId = textOrEmpty(o[u"staffId"]);
    r.staffName = textOrEmpty(o[u"staffName"]);
    r.type = textOrEmpty(o[u"type"]);
    r.startDate = textOrEmpty(o[u"startDate"]);
    r.endDate = textOrEmpty(o[u"endDate"]);
    r.days = intOr0(o[u"days"]);
    r.reason = textOrEmpty(o[u"reason"]);
    r.status = textOrEmpty(o[u"status"]);
    return r;
}

QJsonObject toJson(const StaffMember& r)
{
    QJsonObject o{{u"id"_s, r.id},
                  {u"schoolId"_s, r.schoolId},
                  {u"staffNo"_s, r.staffNo},
                  {u"name"_s, r.name},
                  {u"role"_s, r.role},
                  {u"department"_s, r.department},
                  {u"position"_s, r.position},
                  {u"phone"_s, r.phone},
                  {u"email"_s, r.email},
                  {u"employmentType"_s, r.employmentType},
                  {u"subjects"_s, toJsonArray(r.subjects)},
                  {u"joinDate"_s, r.joinDate},
                  {u"status"_s, r.status}};
    putOptional(o, u"tscNumber"_s, r.tscNumber);
    return o;
}

QJsonObject toJson(const LeaveRequest& r)
{
    return {{u"id"_s, r.id},
            {u"schoolId"_s, r.schoolId},
            {u"staffId"_s, r.staffId},
            {u"staffName"_s, r.staffName},
            {u"type"_s, r.type},
            {u"startDate"_s, r.startDate},
            {u"endDate"_s, r.endDate},
            {u"days"_s, r.days},
            {u"reason"_s, r.reason},
            {u"status"_s, r.status}};
}

} // namespace kitabora
