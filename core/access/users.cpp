/*
 * Reads accounts from the store: usersOf returns a list for one school, while userById searches
 * across schools and stops at the first match.
 */
#include "core/access/users.h"

#include "core/store/stores.h"
#include "core/util/records.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QList<AppUser> usersOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.users.users, schoolId);
}

const AppUser* userById(const Stores& stores, const QString& userId) {
    for (const AppUser& u : stores.users.users)
        if (u.id == userId)
            return &u;
    return nullptr;
}

} // namespace kitabora
