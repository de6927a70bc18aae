/*
 * Loads and writes the transport tables, which refer to routes by id, while the records refer to
 * them by name. Loading reads assignments and stops into local lists, completes the routes from
 * them, then maps ids to names for the buses and assignments. Writing goes the other way: one pass
 * over the school's routes produces route rows, stop rows and the name to id map that later rows
 * need. transportStep joins both directions with the list of their tables.
 */
#include "core/operations/transport.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// RouteStop is only a row format: the store keeps no list of them, and the stops end up as names
// in TransportRoute::stops.
const RecordDescription<RouteStop>& describe(Tag<RouteStop>) {
    using R = RouteStop;
    static constexpr Column<R> columns[] = {
        {"route_id", "routeId", Text, &R::routeId},
        {"name", "name", Text, &R::name},
        {"position", "position", Number, &R::position},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "route_stops"_L1,
                                                      .columns = columns};
    return description;
}

// Stops come from route_stops; riders are counted from the assignments.
const RecordDescription<TransportRoute>& describe(Tag<TransportRoute>) {
    using R = TransportRoute;
    // An empty first name marks a value without a column of its own in the table; loadTransport
    // fills in stops and students.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"", "stops", Json, json<&R::stops>()},
        {"fare_per_term_kes", "farePerTerm", Money, &R::farePerTerm},
        {"", "students", Integer, &R::students},
    };
    static constexpr RecordDescription<R> description{.table = "transport_routes"_L1,
                                                      .columns = columns};
    return description;
}

// The route travels as an id and is shown by name.
const RecordDescription<TransportAssignment>& describe(Tag<TransportAssignment>) {
    using R = TransportAssignment;
    // The route takes two rows: route_id is in the table without a member, and route has a member
    // without a table column. The loader and the writer convert between them.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_name", "studentName", Text, &R::studentName},
        {"class_name", "className", Text, &R::className},
        {"route_id", "", Text},
        {"", "route", Text, &R::route},
        {"pickup_stop", "pickupStop", Text, &R::pickupStop},
        {"bus_reg_no", "busRegNo", Text, &R::busRegNo},
    };
    static constexpr RecordDescription<R> description{.table = "transport_assignments"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Driver>& describe(Tag<Driver>) {
    using R = Driver;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"phone", "phone", Text, &R::phone},
        {"license_no", "licenseNo", Text, &R::licenseNo},
        {"license_class", "licenseClass", Text, &R::licenseClass},
        {"status", "status", Text, &R::status},
    };
    static constexpr RecordDescription<R> description{.table = "drivers"_L1, .columns = columns};
    return description;
}

// The route travels as an id and is shown by name.
const RecordDescription<Bus>& describe(Tag<Bus>) {
    using R = Bus;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"reg_no", "regNo", Text, &R::regNo},
        {"capacity", "capacity", Integer, &R::capacity},
        {"driver_name", "driver", Text, &R::driver},
        {"route_id", "", Text},
        {"", "route", Text, &R::route},
        {"status", "status", Text, &R::status},
    };
    static constexpr RecordDescription<R> description{.table = "buses"_L1, .columns = columns};
    return description;
}

namespace {

// The assignments are read first, as the routes' rider counts come from
// them, and take their route names once the routes are in.
bool loadTransport(BootstrapLoad& in) {
    // Kept local until the end, so a failed read or replace returns false with the store's old
    // assignments still in place.
    QList<TransportAssignment> assignments;
    QStringList assignmentRoutes; // beside assignments
    QHash<QString, int> riders;
    if (!in.read(assignments, [&](TransportAssignment&, WireTableReader& row) {
            // One id is appended per row, so entry i belongs to assignment i; skipping a row here
            // would shift the names of the later ones.
            assignmentRoutes.append(row.text("route_id"_L1));
            // A new key starts at 0: rows for r1, r2, r1 give r1 two riders and r2 one.
            ++riders[assignmentRoutes.constLast()];
        }))
        return false;
    QList<RouteStop> stops;
    if (!in.read(stops))
        return false;
    // Equal positions keep payload order.
    std::stable_sort(stops.begin(), stops.end(), [](const RouteStop& a, const RouteStop& b) {
        return a.position < b.position;
    });
    // Stops of all routes were sorted together, and appending in that order leaves each route
    // sorted: (r1, Gate, 2), (r2, Mill, 1), (r1, Market, 1) gives Market, Gate for r1 and Mill for
    // r2.
    QHash<QString, QStringList> stopsByRoute;
    for (const RouteStop& s : stops)
        stopsByRoute[s.routeId].append(s.name);

    TransportStore& t = in.stores().transport;
    if (!in.replace(t.routes,
                    [&](TransportRoute& r, WireTableReader&) {
                        // A route with no stop rows gets an empty list, and one with no
                        // assignments gets 0 riders.
                        r.stops = stopsByRoute.value(r.id);
                        r.students = riders.value(r.id);
                    }) ||
        !in.replace(t.drivers))
        return false;
    // Must follow the replacement of t.routes, since the names come from the newly loaded routes.
    const QHash<QString, QString> routeNames = nameById(t.routes);
    if (!in.replace(t.buses, [&](Bus& bus, WireTableReader& row) {
            // An id that matches no route gives an empty name, which stands for no route.
            bus.route = routeNames.value(row.text("route_id"_L1));
        }))
        return false;
    for (qsizetype i = 0; i < assignments.size(); ++i)
        assignments[i].route = routeNames.value(assignmentRoutes.at(i));
    t.assignments = std::move(assignments);
    return true;
}

// Rider counts are not stored on the wire: the loader counts the
// assignment rows of each route.
void writeTransport(BootstrapWrite& out) {
    const TransportStore& t = out.stores().transport;
    QJsonArray routes, stops;
    QHash<QString, QString> routeIds;
    for (const TransportRoute& r : t.routes) {
        if (r.schoolId != out.schoolId())
            continue;
        routes.append(out.row(r));
        // The first route of a name wins: with r1 and r2 both called Town, records on Town are
        // written with r1.
        if (!routeIds.contains(r.name))
            routeIds.insert(r.name, r.id);
        // Positions start at 1, so three stops become 1, 2, 3, and the loader only compares them.
        // The cast is needed because braces refuse the narrowing from qsizetype to double.
        for (qsizetype i = 0; i < r.stops.size(); ++i)
            stops.append(out.row(RouteStop{r.id, r.stops.at(i), double(i + 1)}));
    }
    out.put<TransportRoute>(routes);
    out.put<RouteStop>(stops);
    out.rows(t.drivers);
    // Serves buses and assignments alike, as both have a route member, and needs routeIds filled
    // first. A name not among this school's routes gives an empty id.
    const auto routeId = [&](const auto& record, QJsonObject& row) {
        row.insert(u"route_id"_s, routeIds.value(record.route));
    };
    out.rows(t.buses, routeId);
    out.rows(t.assignments, routeId);
}

} // namespace

BootstrapStep transportStep() {
    // Names the same five record types that the loader reads and the writer puts out; keep the
    // three in step.
    return {tablesOf<RouteStop, TransportRoute, TransportAssignment, Driver, Bus>(), loadTransport,
            writeTransport};
}

} // namespace kitabora
