#include "server/storage/userdirectory.h"

#include "core/store/structure.h"
#include "core/util/wire.h"
#include "server/storage/tablerows.h"

#include <QJsonArray>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

std::optional<QString> optionalColumn(const QSqlQuery& query, int index)
{
    return optionalText(query.isNull(index) ? QJsonValue() : QJsonValue(query.value(index).toString()));
}

QString textColumn(const QSqlQuery& query, int index)
{
    return query.isNull(index) ? QString() : query.value(index).toString();
}

// An assignment row in client form: its type picks the fields it carries,
// and an unknown type is read as a guardian link.
UserAssignment assignmentFromRow(const QSqlQuery& q)
{
    UserAssignment a;
    a.type = textColumn(q, 0);
    if (a.type == u"classTeacherOf") {
        a.classId = textColumn(q, 1);
        a.streamId = textColumn(q, 2);
    } else if (a.type == u"subjectTeacherOf") {
        a.subjectId = textColumn(q, 3);
        a.classId = textColumn(q, 1);
    } else if (a.type == u"hodOf") {
        a.departmentId = textColumn(q, 4);
    } else {
        a.type = u"guardianOf"_s;
        a.studentId = textColumn(q, 5);
    }
    return a;
}

bool loadAssignments(const Database& database, AppUser& user, QString* error)
{
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    q.prepare(u"SELECT \"type\", class_id, stream_id, subject_id, department_id, student_id "
              u"FROM user_assignments WHERE owner_school_id = ? AND user_id = ? ORDER BY row_order"_s);
    q.addBindValue(user.schoolId);
    q.addBindValue(user.id);
    if (!database.exec(q, error))
        return false;
    while (q.next())
        user.assignments.append(assignmentFromRow(q));
    return true;
}

std::optional<QJsonValue> firstRecord(const Database& database, const QString& tableName,
                                      const QString& schoolId, const RowFilter& filter,
                                      QString* error)
{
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
                                      QString* error)
{
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    // An account's own school owns its row; the same id stored under another
    // school's bootstrap never signs anybody in there.
    q.prepare(u"SELECT id, school_id, name, email, phone, \"role\", staff_id, status, last_active "
              u"FROM app_users WHERE id = ? AND status = 'active' AND school_id = owner_school_id "
              u"ORDER BY row_order"_s);
    q.addBindValue(userId);
    if (!database.exec(q, error) || !q.next())
        return std::nullopt;
    AppUser user;
    user.id = textColumn(q, 0);
    user.schoolId = textColumn(q, 1);
    user.name = textColumn(q, 2);
    user.email = textColumn(q, 3);
    user.phone = textColumn(q, 4);
    user.role = textColumn(q, 5);
    user.staffId = optionalColumn(q, 6);
    user.status = textColumn(q, 7);
    user.lastActive = textColumn(q, 8);
    if (!loadAssignments(database, user, error))
        return std::nullopt;
    return user;
}

std::optional<QJsonObject> readSession(const Database& database, const AppUser& user,
                                       QString* error)
{
    const auto school = firstRecord(database, u"schools"_s, user.schoolId, {u"id"_s, user.schoolId}, error);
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
