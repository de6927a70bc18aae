#include "server/http/authorisation.h"

#include "core/access/access.h"
#include "server/storage/tablerows.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

bool AccessRules::loadSchool(const Database& database, const QString& schoolId)
{
    QString error;
    const auto settings = readMember(database, *database.table(u"school_settings"_s), schoolId,
                                     RowFilter{u"school_id"_s, schoolId}, &error);
    const auto allocations = readMember(database, *database.table(u"allocations"_s), schoolId,
                                        RowFilter{u"school_id"_s, schoolId}, &error);
    if (!settings || !allocations)
        return false;
    const QJsonValue stored = settings->toObject().value(schoolId);
    setSchoolSettings(m_stores, schoolId,
                      stored.isObject() ? schoolSettingsFromJson(stored.toObject()) : SchoolSettings{});
    QList<TeachingAllocation> list;
    for (const QJsonValue& row : allocations->toArray())
        list.append(teachingAllocationFromJson(row.toObject()));
    m_stores.subjects.allocations.insert(schoolId, list);
    return true;
}

bool AccessRules::can(const Database& database, const AppUser& user, QStringView capability)
{
    return loadSchool(database, user.schoolId) && kitabora::can(m_stores, &user, capability);
}

} // namespace kitabora
