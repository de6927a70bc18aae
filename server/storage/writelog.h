#pragma once

#include "server/storage/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace kitabora {

// What the service keeps about the writes it accepted: the write ids already
// applied (so a retried write changes nothing twice), the audit trail, and a
// version number per school that every accepted write raises (so a service
// process knows when its copy of a school is out of date).

// Creates the tables if they are missing. Run with the schema.
bool ensureWriteLogTables(Database& database, QString* error);

// The answer an accepted write with this id gave this user, if any.
struct AppliedWrite {
    int status = 200;
    QJsonObject answer;
};
std::optional<AppliedWrite> appliedWrite(const Database& database, const QString& userId,
                                         const QString& writeId, QString* error);
bool recordAppliedWrite(Database& database, const QString& userId, const QString& writeId,
                        const QString& kind, const AppliedWrite& applied, QString* error);

// One accepted write: who, when (UTC), which kind, which records, and the
// rows those records had before and after, by table.
struct AuditEntry {
    QString schoolId;
    QString userId;
    QString kind;
    QString writeId;
    QStringList records; // "table:id" of every row the write changed
    QJsonObject before;  // table -> rows as they were
    QJsonObject after;   // table -> rows as they are now
};
bool recordAudit(Database& database, const AuditEntry& entry, QString* error);
// The school's audit trail, newest first (for the principal's audit screen).
std::optional<QJsonArray> auditTrail(const Database& database, const QString& schoolId, int limit,
                                     QString* error);

// The school's version: 0 before its first accepted write.
std::optional<qint64> schoolVersion(const Database& database, const QString& schoolId,
                                    QString* error);
// Raises the version by one inside the caller's transaction; the new value.
std::optional<qint64> raiseSchoolVersion(Database& database, const QString& schoolId,
                                         QString* error);

} // namespace kitabora
