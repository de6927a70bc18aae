/*
 * Converts routes, buses, assignments and drivers between records and JSON objects with camelCase
 * keys. In this form a route already carries its stops and rider count, and buses and assignments
 * give their route by name. The table form differs: there stops have rows of their own, riders are
 * counted and routes are referred to by id, so these functions do not fit table rows. Each reader
 * and its toJson overload share one set of keys and must change together.
 */
#include "core/operations/transport.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

TransportRoute transportRouteFromJson(const QJsonObject& o) {
    TransportRoute r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.name = textOrEmpty(o[u"name"]);
    // The order of this list matters: it is the riding order, and the table writer numbers the
    // stops from it.
    r.stops = textList(o[u"stops"]);
    r.farePerTerm = numberOr0(o[u"farePerTerm"]);
    // Taken as given here, whereas the table loader counts the assignments of the route.
    r.students = intOr0(o[u"students"]);
    return r;
}

Bus busFromJson(const QJsonObject& o) {
    Bus r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.regNo = textOrEmpty(o[u"regNo"]);
    r.capacity = intOr0(o[u"capacity"]);
    r.driver = textOrEmpty(o[u"driver"]);
    // Buses and assignments repeat the route's name, so renaming a route means updating them too.
    r.route = textOrEmpty(o[u"route"]);
    r.status = textOrEmpty(o[u"status"]);
    return r;
}

TransportAssignment transportAssignmentFromJson(const QJsonObject& o) {
    TransportAssignment r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.className = textOrEmpty(o[u"className"]);
    r.route = textOrEmpty(o[u"route"]);
    r.pickupStop = textOrEmpty(o[u"pickupStop"]);
    // The bus is referred to by registration number, not by id.
    r.busRegNo = textOrEmpty(o[u"busRegNo"]);
    return r;
}

Driver driverFromJson(const QJsonObject& o) {
    Driver r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.name = textOrEmpty(o[u"name"]);
    r.phone = textOrEmpty(o[u"phone"]);
    r.licenseNo = textOrEmpty(o[u"licenseNo"]);
    r.licenseClass = textOrEmpty(o[u"licenseClass"]);
    r.status = textOrEmpty(o[u"status"]);
    return r;
}

QJsonObject toJson(const TransportRoute& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"name"_s, r.name);
    // A QStringList has to become a QJsonArray before it can be inserted as a value.
    o.insert(u"stops"_s, toJsonArray(r.stops));
    o.insert(u"farePerTerm"_s, r.farePerTerm);
    o.insert(u"students"_s, r.students);
    return o;
}

QJsonObject toJson(const Bus& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"regNo"_s, r.regNo);
    o.insert(u"capacity"_s, r.capacity);
    o.insert(u"driver"_s, r.driver);
    o.insert(u"route"_s, r.route);
    o.insert(u"status"_s, r.status);
    return o;
}

QJsonObject toJson(const TransportAssignment& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"className"_s, r.className);
    o.insert(u"route"_s, r.route);
    o.insert(u"pickupStop"_s, r.pickupStop);
    o.insert(u"busRegNo"_s, r.busRegNo);
    return o;
}

QJsonObject toJson(const Driver& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"name"_s, r.name);
    o.insert(u"phone"_s, r.phone);
    o.insert(u"licenseNo"_s, r.licenseNo);
    o.insert(u"licenseClass"_s, r.licenseClass);
    o.insert(u"status"_s, r.status);
    return o;
}

} // namespace kitabora
