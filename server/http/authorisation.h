#pragma once

#include "core/access/users.h"
#include "server/storage/database.h"

namespace kitabora {

struct Stores;

// The client's capability rules, applied by the service to what it stores.
// Each decision starts from empty stores and loads what the rules read (the
// school's settings and teaching allocations, and the user's own account)
// from the database, through the client's own load steps: a decision never
// rests on built-in demonstration data or on another school's records.
class AccessRules {
public:
    // False as well when the school's data cannot be read.
    bool can(const Database& database, const AppUser& user, QStringView capability) const;

private:
    static bool loadSchool(const Database& database, const AppUser& user, Stores& stores);
};

} // namespace kitabora
