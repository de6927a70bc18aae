#pragma once

#include "core/access/users.h"
#include "server/storage/database.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <optional>

namespace kitabora {

// Looks up the account named by a request. Absent when no active account has
// that id; on a storage failure error is set as well.
std::optional<AppUser> findActiveUser(const Database& database, const QString& userId,
                                      QString* error);

// Active accounts as last read, each kept under its school's version in the
// database: an account is read again only once its school has changed, so
// that telling who asks costs one indexed read of that version. A write made
// by another service process on the same database is seen the same way.
// Safe to use from every thread.
class ActiveUsers {
public:
    // As findActiveUser.
    std::optional<AppUser> find(const Database& database, const QString& userId, QString* error);

private:
    struct Kept {
        qint64 version = 0;
        AppUser user;
    };
    // Past this many accounts the kept ones are dropped and read again.
    static constexpr qsizetype kMaxKept = 20000;

    QMutex m_mutex;
    QHash<QString, Kept> m_kept;
};

// The session answer of a user as JSON text: {user, school, settings,
// streams}. Absent when the user's school is missing from storage (error set).
std::optional<QByteArray> readSession(const Database& database, const AppUser& user,
                                      QString* error);

} // namespace kitabora
