#pragma once

#include "core/access/users.h"
#include "core/people/students.h"
#include "core/welfare/conduct.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kitabora {

// What the Conduct screen's tabs show, worked out once per redraw: the
// students the acting user may view and the records of the chosen class
// about them.
struct ConductView {
    QString schoolId;
    std::optional<AppUser> user;
    std::optional<QString> className; // none: all classes
    QList<Student> scope;             // register order
    QSet<QString> scopeIds;
    QList<ConductRecord> records; // in view, store order

    bool inScope(const QString& studentId) const { return scopeIds.contains(studentId); }
};

} // namespace kitabora
