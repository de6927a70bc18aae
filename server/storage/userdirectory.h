#pragma once

#include "core/access/users.h"
#include "server/storage/database.h"

#include <QJsonObject>
#include <optional>

namespace kitabora {

// Looks up the account named by a request. Absent when no active account has
// that id; on a storage failure error is set as well.
std::optional<AppUser> findActiveUser(const Database& database, const QString& userId,
                                      QString* error);

// The session answer of a user as JSON text: {user, school, settings,
// streams}. Absent when the user's school is missing from storage (error set).
std::optional<QByteArray> readSession(const Database& database, const AppUser& user,
                                      QString* error);

} // namespace kitabora
