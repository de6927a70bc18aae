/*
 * Builds the sign-in list from four kinds of query. The schools, the schools with a parent portal
 * and the class teachers are read once into memory; then one prepared account query runs per
 * school, and each account is checked against those sets. Any failed read ends the whole answer,
 * so a partial list is never returned.
 */
#include "server/storage/signinaccounts.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

struct SchoolRow {
    QString id;
    QString name;
};

// Every table row belongs to the bootstrap of one school (its owner); a
// school's own records are the rows it owns, so a copy stored under another
// school's bootstrap never lists anybody twice.
std::optional<QList<SchoolRow>> readSchools(const Database& database, QString* error) {
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    // The stored schools have no order across bootstraps; by name reads well.
    q.prepare(u"SELECT id, name FROM schools WHERE id = owner_school_id ORDER BY name, id"_s);
    if (!database.exec(q, error))
        return std::nullopt;
    QList<SchoolRow> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// A school without a settings row, or with NULL in the flag, is missing from the set and so counts
// as having no portal.
std::optional<QSet<QString>> schoolsWithParentPortal(const Database& database, QString* error) {
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    q.prepare(
        u"SELECT school_id, parent_portal_enabled FROM school_settings WHERE school_id = owner_school_id"_s);
    if (!database.exec(q, error))
        return std::nullopt;
    QSet<QString> out;
    while (q.next())
        if (!q.isNull(1) && q.value(1).toBool())
            out.insert(q.value(0).toString());
    return out;
}

// "school id/user id" of every class teacher.
std::optional<QSet<QString>> classTeachers(const Database& database, QString* error) {
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    q.prepare(
        u"SELECT owner_school_id, user_id FROM user_assignments WHERE \"type\" = 'classTeacherOf'"_s);
    if (!database.exec(q, error))
        return std::nullopt;
    QSet<QString> out;
    // User ids are paired with their school, as in "s1/u7", so the same user id under another
    // school does not match. readSignInAccounts must build its lookup key in the same form.
    while (q.next())
        out.insert(q.value(0).toString() + u'/' + q.value(1).toString());
    return out;
}

} // namespace

std::optional<QJsonObject> readSignInAccounts(const Database& database, QString* error) {
    // Each read runs only if the one before it succeeded, so error keeps the message of the first
    // failure and testing the last result covers all three.
    const auto schools = readSchools(database, error);
    const auto portal = schools ? schoolsWithParentPortal(database, error) : std::nullopt;
    const auto teachers = portal ? classTeachers(database, error) : std::nullopt;
    if (!teachers)
        return std::nullopt;

    // Prepared once and run again for each school; Qt restarts the bind position after every run,
    // so addBindValue fills the same placeholder each time.
    QSqlQuery q(database.connection());
    q.setForwardOnly(true);
    q.prepare(u"SELECT id, name, \"role\" FROM app_users "
              u"WHERE owner_school_id = ? AND school_id = owner_school_id AND status = 'active' "
              u"ORDER BY row_order"_s);
    QJsonArray schoolList;
    QJsonArray accounts;
    for (const SchoolRow& school : *schools) {
        // Added before the accounts are read, so a school with no account to show is still listed.
        schoolList.append(QJsonObject{{u"id"_s, school.id}, {u"name"_s, school.name}});
        q.addBindValue(school.id);
        if (!database.exec(q, error))
            return std::nullopt;
        const bool parentsListed = portal->contains(school.id);
        while (q.next()) {
            const QString role = q.value(2).toString();
            // Parents are skipped here and not in the SQL, which lets one statement serve schools
            // with and without a portal.
            if (role == u"parent" && !parentsListed)
                continue;
            const QString id = q.value(0).toString();
            accounts.append(
                QJsonObject{{u"id"_s, id},
                            {u"name"_s, q.value(1).toString()},
                            {u"role"_s, role},
                            {u"schoolId"_s, school.id},
                            {u"isClassTeacher"_s, teachers->contains(school.id + u'/' + id)}});
        }
        // Lets go of this school's rows before the next value is bound; the prepared statement
        // stays.
        q.finish();
    }
    return QJsonObject{{u"schools"_s, schoolList}, {u"accounts"_s, accounts}};
}

} // namespace kitabora
