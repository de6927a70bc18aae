#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kitabora {

struct BootstrapStep;

struct TransportRoute {
    QString id;
    QString schoolId;
    QString name;
    QStringList stops; // riding order; the last is the school gate
    double farePerTerm = 0;
    int students = 0; // riders on the route

    friend bool operator==(const TransportRoute&, const TransportRoute&) = default;
};

struct Bus {
    QString id;
    QString schoolId;
    QString regNo;
    int capacity = 0;
    QString driver; // the driver's name
    QString route;  // route name; empty when none
    QString status; // "active" or "maintenance"

    friend bool operator==(const Bus&, const Bus&) = default;
};

struct TransportAssignment {
    QString id;
    QString schoolId;
    QString studentName;
    QString className;
    QString route; // route name; empty when none
    QString pickupStop;
    QString busRegNo;

    friend bool operator==(const TransportAssignment&, const TransportAssignment&) = default;
};

struct Driver {
    QString id;
    QString schoolId;
    QString name;
    QString phone;
    QString licenseNo;
    QString licenseClass;
    QString status; // "active" or "on-leave"

    friend bool operator==(const Driver&, const Driver&) = default;
};

struct TransportStore {
    QList<TransportRoute> routes;
    QList<Bus> buses;
    QList<TransportAssignment> assignments;
    QList<Driver> drivers;
};

// One stop of a route as the wire lists it; routes ride their stops by position.
struct RouteStop {
    QString routeId;
    QString name;
    double position = 0;
};

const RecordDescription<RouteStop>& describe(Tag<RouteStop>);
const RecordDescription<TransportRoute>& describe(Tag<TransportRoute>);
const RecordDescription<TransportAssignment>& describe(Tag<TransportAssignment>);
const RecordDescription<Driver>& describe(Tag<Driver>);
const RecordDescription<Bus>& describe(Tag<Bus>);

// Bootstrap step 23: routes with their stops and riders, drivers, buses, assignments.
BootstrapStep transportStep();

} // namespace kitabora
