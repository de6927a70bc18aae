/*
 * Builds the list of schools and accounts for signing in, either from the service's JSON answer or
 * from the local stores. Both ways give the same structure, so whoever shows the list need not
 * know its source. Only the service's answer can ask for a password; the list from the stores
 * leaves that off.
 */
#include "client/session/signinaccounts.h"

#include "core/access/access.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kitabora {

QList<SignInAccount> SignInAccounts::accountsOf(const QString& schoolId) const {
    QList<SignInAccount> out;
    for (const SignInAccount& a : accounts)
        if (a.schoolId == schoolId)
            out.append(a);
    return out;
}

QString signInAccountsPath() {
    return u"/api/sign-in/accounts"_s;
}

std::optional<SignInAccounts> signInAccountsFromJson(const QJsonObject& answer) {
    if (!answer.value(u"schools").isArray())
        return std::nullopt;
    SignInAccounts out;
    // A missing mode, or one other than "password", leaves the flag false.
    out.passwordRequired = answer.value(u"mode").toString() == u"password";
    QSet<QString> known;
    for (const QJsonValue& v : answer.value(u"schools").toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(u"id").toString();
        // Of two schools with the same id the first is kept, with its name and place in the list.
        if (id.isEmpty() || known.contains(id))
            continue;
        known.insert(id);
        out.schools.append({id, o.value(u"name").toString()});
    }
    for (const QJsonValue& v : answer.value(u"accounts").toArray()) {
        const QJsonObject o = v.toObject();
        SignInAccount a{o.value(u"id").toString(), o.value(u"name").toString(),
                        o.value(u"role").toString(), o.value(u"schoolId").toString(),
                        o.value(u"isClassTeacher").toBool()};
        // This relies on the schools having been read first. An account without a school id is
        // dropped as well, since an empty id never enters the known set.
        if (!a.id.isEmpty() && known.contains(a.schoolId))
            out.accounts.append(a);
    }
    return out;
}

SignInAccounts signInAccountsFromStores(const Stores& stores) {
    SignInAccounts out;
    for (const School& school : schools(stores)) {
        out.schools.append({school.id, school.name});
        const bool parentsListed = schoolSettings(stores, school.id).parentPortalEnabled;
        for (const AppUser& u : usersOf(stores, school.id)) {
            // Parents need both an active status and the portal setting; for other roles the
            // status alone decides.
            if (u.status != u"active" || (u.role == u"parent" && !parentsListed))
                continue;
            out.accounts.append({u.id, u.name, u.role, u.schoolId, isClassTeacher(u)});
        }
    }
    return out;
}

} // namespace kitabora
