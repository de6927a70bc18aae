/*
 * Turns a user id into an active account and builds the JSON text of that user's session. A lookup
 * goes in two steps: first the school that owns the active row, then that school's stored rows for
 * the account, passed through the client's own load step. ActiveUsers::find puts a map in front of
 * those steps, shared between threads under a mutex and checked against the school's version in
 * the database. readSession starts from an account already found and joins the texts of school,
 * settings, streams and user.
 */
#include "server/storage/userdirectory.h"

#include "core/access/users.h"
#include "core/school/structure.h"
#include "core/store/bootstrapstep.h"
#include "core/store/recordrows.h"
#include "core/store/stores.h"
#include "server/storage/tablerows.h"
#include "server/storage/tabletext.h"
#include "server/storage/writelog.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// An account's own school owns its row; the same id stored under another
// school's bootstrap never signs anybody in there.
constexpr char kOwnerOfActiveUser[] =
    "SELECT owner_school_id FROM app_users "
    "WHERE id = ? AND status = 'active' AND school_id = owner_school_id "
    "ORDER BY row_order";

// Only one row is read, so if several match, the lowest row_order decides. An absent result covers
// both an unknown id and a failed read; error tells the two apart.
std::optional<QString> ownerSchoolOf(const Database& database, const QString& userId,
                                     QString* error) {
    if (!database.sqliteHandle()) {
        QSqlQuery& q = database.prepared(QString::fromLatin1(kOwnerOfActiveUser));
        q.addBindValue(userId);
        std::optional<QString> school;
        if (database.exec(q, error) && q.next())
            school = q.value(0).toString();
        // The query comes by reference and is used again for later lookups, so its result is
        // released here, also when exec failed or no row came.
        q.finish();
        return school;
    }
    sqlite3_stmt* statement = database.sqliteStatement(QByteArray(kOwnerOfActiveUser), error);
    if (!statement)
        return std::nullopt;
    // SQLITE_STATIC lets SQLite read these bytes in place, so id must outlive the binding.
    const QByteArray id = userId.toUtf8();
    sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_STATIC);
    std::optional<QString> school;
    const int status = sqlite3_step(statement);
    if (status == SQLITE_ROW)
        school = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
    else if (status != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(database.sqliteHandle()));
    // The school and any error text are copied out before this point, because column text is no
    // longer valid after a reset. Clearing the bindings then drops the pointer into id before id
    // is destroyed.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return school;
}

// The account of that id as its own school stores it, when active.
std::optional<AppUser> activeUserOf(const Database& database, const QString& schoolId,
                                    const QString& userId, QString* error) {
    // The rows are read as the bootstrap carries them and turned into the
    // account by the client's own load step.
    JsonText payload(2048);
    // The members are appended in place between these literals, which must balance: the finished
    // payload is {"raw":{"app_users":...,"user_assignments":...},"typed":{}}.
    payload.raw("{\"raw\":{\"app_users\":");
    if (!writeMember(payload, database, *database.table(u"app_users"_s), schoolId,
                     RowFilter{u"id"_s, userId}, error))
        return std::nullopt;
    payload.raw(",\"user_assignments\":");
    if (!writeMember(payload, database, *database.table(u"user_assignments"_s), schoolId,
                     RowFilter{u"user_id"_s, userId}, error))
        return std::nullopt;
    payload.raw("},\"typed\":{}}");
    Stores stores;
    BootstrapLoad load(stores, payload.take());
    if (!usersStep().load(load)) {
        if (error)
            *error = load.error();
        return std::nullopt;
    }
    // The rows were filtered by id only, so status and school are tested again on the loaded
    // accounts. Moving the match out is fine because stores ends with this call.
    for (AppUser& candidate : stores.users.users) {
        if (candidate.status == u"active" && candidate.schoolId == schoolId)
            return std::move(candidate);
    }
    return std::nullopt;
}

} // namespace

std::optional<AppUser> findActiveUser(const Database& database, const QString& userId,
                                      QString* error) {
    const std::optional<QString> schoolId = ownerSchoolOf(database, userId, error);
    if (!schoolId)
        return std::nullopt;
    return activeUserOf(database, *schoolId, userId, error);
}

std::optional<AppUser> ActiveUsers::find(const Database& database, const QString& userId,
                                         QString* error) {
    // The entry is copied out so that the database reads below run without the lock and do not
    // hold up other threads.
    std::optional<Kept> kept;
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_kept.constFind(userId);
        if (it != m_kept.cend())
            kept = *it;
    }
    // An account kept under version 7 is returned at once while the school is still at 7; at 8 it
    // is read anew. If the version cannot be read, the answer is absent and the entry stays for
    // the next call.
    if (kept) {
        const std::optional<qint64> version = schoolVersion(database, kept->user.schoolId, error);
        if (!version)
            return std::nullopt;
        if (*version == kept->version)
            return std::move(kept->user);
    }
    const std::optional<QString> schoolId = ownerSchoolOf(database, userId, error);
    std::optional<qint64> version;
    std::optional<AppUser> user;
    // The version is read before the rows: a write landing between the two
    // leaves the account kept under the older version, so it is read again.
    if (schoolId)
        version = schoolVersion(database, *schoolId, error);
    if (version)
        user = activeUserOf(database, *schoolId, userId, error);
    // Another thread may have stored the same account meanwhile. The last insert wins, and one
    // made under an older version fails the next comparison and is replaced.
    const QMutexLocker lock(&m_mutex);
    if (!user) {
        m_kept.remove(userId);
        return std::nullopt;
    }
    if (m_kept.size() >= kMaxKept)
        m_kept.clear();
    m_kept.insert(userId, {*version, *user});
    return user;
}

std::optional<QByteArray> readSession(const Database& database, const AppUser& user,
                                      QString* error) {
    // Opened before the first read and held until return, so the parts read below belong together.
    const ReadSnapshot snapshot(database);
    const auto school = firstRecordText(database, *database.table(u"schools"_s), user.schoolId,
                                        {u"id"_s, user.schoolId}, error);
    if (!school)
        return std::nullopt;
    // Absent text meant a failed read; empty text means the read worked but found no school
    // record.
    if (school->isEmpty()) {
        if (error)
            *error = u"The school of user %1 is not stored"_s.arg(user.id);
        return std::nullopt;
    }
    auto settings = firstRecordText(database, *database.table(u"school_settings"_s), user.schoolId,
                                    {u"school_id"_s, user.schoolId}, error);
    if (!settings)
        return std::nullopt;
    // A school without stored settings works with the default settings.
    if (settings->isEmpty())
        settings = QJsonDocument(toJson(SchoolSettings{})).toJson(QJsonDocument::Compact);

    JsonText out(school->size() + settings->size() + 4096);
    out.raw("{\"school\":");
    out.raw(*school);
    out.raw(",\"settings\":");
    out.raw(*settings);
    out.raw(",\"streams\":");
    if (!writeMember(out, database, *database.table(u"streams"_s), user.schoolId,
                     RowFilter{u"school_id"_s, user.schoolId}, error))
        return std::nullopt;
    out.raw(",\"user\":");
    out.raw(QJsonDocument(toJson(user)).toJson(QJsonDocument::Compact));
    out.raw('}');
    return out.take();
}

} // namespace kitabora
