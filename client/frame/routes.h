#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;
struct AppUser;

// One entry of the route table: the path, the capability that guards it
// (empty for the student profile, which checks the record itself) and the
// screen it shows.
struct Route {
    QString path;
    QString capability;
    QString screen;
};

// Every routable path in table order. "/students/<id>" stands for the
// student profile of any student id.
const QList<Route>& routeTable();

struct RouteMatch {
    Route route;
    QString studentId; // set for the student profile
};

// Paths match exactly: no prefixes, no trailing-slash variants.
std::optional<RouteMatch> matchRoute(const QString& path);

// Where the guards send `path` for `user`, or none when it may be shown.
// A path outside the table and a path whose capability the user lacks both
// go to the user's home page (never to themselves).
std::optional<QString> guardRedirect(const Stores& stores, const AppUser* user,
                                     const QString& path);

} // namespace kitabora
