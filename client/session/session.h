#pragma once

#include "core/access/users.h"
#include "core/school/structure.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

// The service's answer to "who am I": the account, its one school, that
// school's settings and streams. Held in memory only.
struct Session {
    AppUser user;
    School school;
    SchoolSettings settings;
    QList<Stream> streams;
};

// Reads the session answer. An answer without a usable `user` or `school`
// object yields none and a message saying what is missing.
std::optional<Session> sessionFromJson(const QJsonObject& o, QString* error = nullptr);

} // namespace kitabora
