#pragma once

#include "core/access/users.h"
#include "core/store/stores.h"
#include "server/storage/database.h"

namespace kitabora {

// The client's capability rules, applied by the service to what it stores:
// before each decision the rules' stores take the user's school settings and
// teaching allocations from the database, so a decision never rests on the
// built-in demonstration data.
class AccessRules {
public:
    // False as well when the school's data cannot be read.
    bool can(const Database& database, const AppUser& user, QStringView capability);

private:
    bool loadSchool(const Database& database, const QString& schoolId);

    Stores m_stores;
};

} // namespace kitabora
