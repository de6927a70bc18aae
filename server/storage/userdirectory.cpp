#include "server/storage/userdirectory.h"

#include "core/school/structure.h"
#include "core/store/recordrows.h"
#include "server/storage/tablerows.h"

#include <QJsonArray>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

std::optional<QJsonValue> firstRecord(const Database& database, const QString& tableName,
                                      const QString& schoolId, const RowFilter& filter,
                                      QString* error) {
    const TableSpec* table = database.table(tableName);
    const std::optional<QJsonValue> member = readMember(database, *table, schoolId, filter, error);
    if (!member)
        return std::nullopt;
    if (member->isObject()) {
        const QJsonObject bySchool = member->toObject();
        if (bySchool.isEmpty())
            return QJsonValue();
        return bySchool.begin().value();
    }
    return member->toArray().isEmpty() ? QJsonValue() : member->toArray().first();
}

} // namespace

std::optional<AppUser> findActiveUser(const Database& database, const QString& userId,
                                      QString* error) {
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    // An account's own school owns its row; the same id stored under another
    // school's bootstrap never signs anybody in there.
    q.prepare(u"SELECT owner_school_id FROM app_users "
              u"WHERE id = ? AND status = 'active' AND school_id = owner_school_id "
              u"ORDER BY row_order"_s);
    q.addBindValue(userId);
    if (!database.exec(q, error) || !q.next())
        return std::nullopt;
    const QString schoolId = q.value(0).toString();

    // The rows are read as the bootstrap carries them and turned into the
    // account exactly as the client's loader does.
    const auto users = readMember(database, *database.table(u"app_users"_s), schoolId,
                                  RowFilter{u"id"_s, userId}, error);
    const auto assignments = readMember(database, *database.table(u"user_assignments"_s), schoolId,
                                        RowFilter{u"user_id"_s, userId}, error);
    if (!users || !assignments)
        return std::nullopt;
    WireTableReader row;
    std::optional<AppUser> user;
    for (const QJsonValue& v : users->toArray()) {
        row.setRow(v.toObject());
        AppUser candidate = readRow<AppUser>(row);
        if (candidate.status == u"active" && candidate.schoolId == schoolId) {
            user = std::move(candidate);
            break;
        }
    }
    if (!user)
        return std::nullopt;
    for (const QJsonValue& v : assignments->toArray()) {
        row.setRow(v.toObject());
        user->assignments.append(userAssignmentFromRow(row));
    }
    return user;
}

std::optional<QJsonObject> readSession(const Database& database, const AppUser& user,
                                       QString* error) {
    const auto school =
        firstRecord(database, u"schools"_s, user.schoolId, {u"id"_s, user.schoolId}, error);
    if (!school)
        return std::nullopt;
    if (!school->isObject()) {
        if (error)
            *error = u"The school of user %1 is not stored"_s.arg(user.id);
        return std::nullopt;
    }
    const auto settings = firstRecord(database, u"school_settings"_s, user.schoolId,
                                      {u"school_id"_s, user.schoolId}, error);
    if (!settings)
        return std::nullopt;
    const auto streams = readMember(database, *database.table(u"streams"_s), user.schoolId,
                                    RowFilter{u"school_id"_s, user.schoolId}, error);
    if (!streams)
        return std::nullopt;
    // A school without stored settings works with the default settings.
    const QJsonObject settingsObject =
        settings->isObject() ? settings->toObject() : toJson(SchoolSettings{});
    return QJsonObject{{u"user"_s, toJson(user)},
                       {u"school"_s, *school},
                       {u"settings"_s, settingsObject},
                       {u"streams"_s, *streams}};
}

} // namespace kitabora
