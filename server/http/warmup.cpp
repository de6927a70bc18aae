/*
 * Loads each stored school ahead of its first request by listing the ids and then, school by
 * school, asking the shared states and the answer cache for what a request would need.
 */
#include "server/http/warmup.h"

#include "server/http/endpoints.h"
#include "server/storage/schoolstates.h"

#include <QSqlQuery>
#include <QtDebug>

using namespace Qt::StringLiterals;

namespace kitabora {

std::optional<QStringList> storedSchoolIds(const Database& database, QString* error) {
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    q.prepare(u"SELECT id FROM schools WHERE id = owner_school_id ORDER BY id"_s);
    // A failed query gives nullopt, while a database without schools gives an empty list, so the
    // caller can tell the two apart.
    if (!database.exec(q, error))
        return std::nullopt;
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

void warmUpSchools(const Database& database, SchoolStates& states, AnswerCache& answers) {
    QString error;
    const std::optional<QStringList> schools = storedSchoolIds(database, &error);
    if (!schools) {
        qWarning().noquote() << u"Listing the schools to prepare failed:"_s << error;
        return;
    }
    for (const QString& schoolId : *schools) {
        // The state comes first, and `||` skips the bootstrap when it cannot be read; either
        // failure is logged and the loop goes on to the next school.
        if (!states.current(database, schoolId, &error) ||
            !prepareBootstrap(database, schoolId, answers, &error))
            qWarning().noquote() << u"Preparing school"_s << schoolId << u"failed:"_s << error;
    }
}

} // namespace kitabora
