#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kitabora {

// One page the frame can show: its route, its sidebar label and the
// capability that opens it.
struct NavEntry {
    QString path;
    QString label;
    QString capability;
};

struct RoleSummary {
    QString role;
    QString label;
    QString description;
    QStringList pages; // labels of the pages the role's own list grants
};

// The 28 pages in sidebar order; the frame's routes and guards follow it.
QList<NavEntry> navigationTable();

// "principal", "deputy", "teacher", "bursar", "admin", "parent".
QStringList roleNames();
// The role's own capability list, in order; empty for parents and unknown roles.
QStringList roleGrants(QStringView role);
bool roleGrants(QStringView role, QStringView capability);
// The role's label; an unknown role is shown as it is.
QString roleLabel(QStringView role);
QString roleDescription(QStringView role);
// Built from the role lists alone: assignments and school settings play no part.
QList<RoleSummary> roleSummaries();

} // namespace kitabora
