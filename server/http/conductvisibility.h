#pragma once

#include "core/access/users.h"
#include "server/storage/database.h"

#include <QByteArray>

namespace kitabora {

// A discipline record is read only by those who may open the conduct
// register: the bootstrap of anyone else (an administrator, a bursar)
// carries the conduct table empty. A parent's view already leaves it out.
bool readsConductRecords(const AppUser& user);

// The bootstrap answer text with its conduct records emptied.
QByteArray withoutConductRecords(const Database& database, const QByteArray& payload);

} // namespace kitabora
