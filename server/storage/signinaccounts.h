#pragma once

#include "server/storage/database.h"

#include <QJsonObject>
#include <optional>

namespace kitabora {

// What the sign-in picker lists before anybody has signed in:
// {"schools": [{id, name}], "accounts": [{id, name, role, schoolId, isClassTeacher}]}.
// Schools by name; each school's active accounts in store order, parents
// only where the school's parent portal is on. Nothing else about an account
// (no e-mail, no phone) leaves the service this way. Absent on a storage
// failure, with error set.
std::optional<QJsonObject> readSignInAccounts(const Database& database, QString* error);

} // namespace kitabora
