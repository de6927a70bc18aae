#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kitabora {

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
    QString route; // route name; empty when none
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

TransportRoute transportRouteFromJson(const QJsonObject& o);
Bus busFromJson(const QJsonObject& o);
TransportAssignment transportAssignmentFromJson(const QJsonObject& o);
Driver driverFromJson(const QJsonObject& o);
QJsonObject toJson(const TransportRoute& r);
QJsonObject toJson(const Bus& r);
QJsonObject toJson(const TransportAssignment& r);
QJsonObject toJson(const Driver& r);

} // namespace kitabora
