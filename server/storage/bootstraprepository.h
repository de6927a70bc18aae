#pragma once

#include "server/storage/database.h"

#include <QJsonObject>
#include <optional>

namespace kitabora {

// Whose view of the school a bootstrap read is for.
struct BootstrapScope {
    QString schoolId;
    // Set for a parent: only the shared tables and the parent's own account rows.
    std::optional<QString> parentUserId;
};

// Stores one school's bootstrap payload ({typed, raw}); a member the payload
// lacks is stored empty. Runs inside the caller's transaction.
bool writeBootstrap(Database& database, const QString& schoolId, const QJsonObject& payload,
                    QString* error);

// The school's payload as stored, in the same {typed, raw} shape, every member
// present; members the scope does not cover are present and empty.
std::optional<QJsonObject> readBootstrap(const Database& database, const BootstrapScope& scope,
                                         QString* error);

// The same answer as JSON text, written straight from the rows (one read,
// one buffer); expectedBytes sizes the buffer (the last answer's size).
std::optional<QByteArray> readBootstrapText(const Database& database, const BootstrapScope& scope,
                                            qsizetype expectedBytes, QString* error);

} // namespace kitabora
