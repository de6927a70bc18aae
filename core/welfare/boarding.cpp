/*
 * Converts dormitories, bed allocations and sign-outs between their structs and camelCase JSON
 * objects. Reading goes through the wire helpers field by field, so a missing or null field
 * becomes empty text, 0 or an absent optional, and no reader reports a failure. Writing uses the
 * same keys as reading, so a key changed on one side must be changed on the other.
 */
#include "core/welfare/boarding.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

Dormitory dormitoryFromJson(const QJsonObject& o) {
    Dormitory r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.name = textOrEmpty(o[u"name"]);
    r.gender = textOrEmpty(o[u"gender"]);
    // Numeric text is accepted, so "40" reads as 40, and a fraction is cut off. A missing capacity
    // reads as 0, which lowestFreeBed treats as full.
    r.capacity = intOr0(o[u"capacity"]);
    r.staffId = textOrEmpty(o[u"staffId"]);
    r.block = textOrEmpty(o[u"block"]);
    return r;
}

BedAllocation bedAllocationFromJson(const QJsonObject& o) {
    BedAllocation r;
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.dormitoryId = textOrEmpty(o[u"dormitoryId"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.className = textOrEmpty(o[u"className"]);
    // A missing number reads as 0, which matches no real bed, since beds are numbered from 1.
    r.bedNumber = intOr0(o[u"bedNumber"]);
    return r;
}

SignOutRecord signOutRecordFromJson(const QJsonObject& o) {
    SignOutRecord r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.dormitoryId = textOrEmpty(o[u"dormitoryId"]);
    r.dormitoryName = textOrEmpty(o[u"dormitoryName"]);
    r.outAt = textOrEmpty(o[u"outAt"]);
    // Empty text is read as absent here, so a sign-out whose returnedAt is "" still counts as out.
    r.expectedBackAt = optionalText(o[u"expectedBackAt"]);
    r.returnedAt = optionalText(o[u"returnedAt"]);
    r.reason = textOrEmpty(o[u"reason"]);
    r.authorisedBy = textOrEmpty(o[u"authorisedBy"]);
    r.authorisedByName = textOrEmpty(o[u"authorisedByName"]);
    return r;
}

QJsonObject toJson(const Dormitory& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"name"_s, r.name);
    o.insert(u"gender"_s, r.gender);
    // Written as a JSON number even when it was read from text.
    o.insert(u"capacity"_s, r.capacity);
    o.insert(u"staffId"_s, r.staffId);
    o.insert(u"block"_s, r.block);
    return o;
}

QJsonObject toJson(const BedAllocation& r) {
    QJsonObject o;
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"dormitoryId"_s, r.dormitoryId);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"className"_s, r.className);
    o.insert(u"bedNumber"_s, r.bedNumber);
    return o;
}

QJsonObject toJson(const SignOutRecord& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"dormitoryId"_s, r.dormitoryId);
    o.insert(u"dormitoryName"_s, r.dormitoryName);
    o.insert(u"outAt"_s, r.outAt);
    // These two are optionals and so go through putOptional; the plain fields are inserted even
    // when empty.
    putOptional(o, u"expectedBackAt"_s, r.expectedBackAt);
    putOptional(o, u"returnedAt"_s, r.returnedAt);
    o.insert(u"reason"_s, r.reason);
    o.insert(u"authorisedBy"_s, r.authorisedBy);
    o.insert(u"authorisedByName"_s, r.authorisedByName);
    return o;
}

} // namespace kitabora
