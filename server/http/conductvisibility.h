#pragma once

#include "core/access/users.h"
#include "server/storage/database.h"

#include <QJsonObject>

namespace kitabora {

// Empties the conduct records of a bootstrap payload unless the user may open
// the conduct register: a discipline record is read only by those who may
// work with it (an administrator or a parent gets none).
void withholdConductRecords(const Database& database, const AppUser& user, QJsonObject& payload);

} // namespace kitabora
