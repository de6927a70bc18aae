#pragma once

#include "core/academics/markstore.h"
#include "server/storage/database.h"

#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

namespace kitabora {

struct Stores;

enum class SeedKind { Demo, Large };

// "demo" or "large".
std::optional<SeedKind> seedKindFromText(QStringView text);

struct SchoolPayload {
    QString schoolId;
    QJsonObject payload; // {typed, raw}
    // Kept beside the bootstrap tables: the synthesiser's marks and submissions.
    QList<Mark> marks;
    QList<MarkSubmission> submissions;
};

// What a fresh database holds: every demonstration school's bootstrap, built
// by core from its built-in records and synthesisers, plus the large school
// when asked for.
// largeStudents sizes the large school.
QList<SchoolPayload> seedPayloads(SeedKind kind, int largeStudents = 2000);
// Every school of the stores, with its marks and submissions, as a seed.
QList<SchoolPayload> payloadsOf(const Stores& stores);

// Writes the seed into a database that has never been seeded, in one
// transaction; a seeded database is left as it is.
bool seedIfEmpty(Database& database, SeedKind kind, QString* error, int largeStudents = 2000);
// The same for any seed, built only when the database needs it and recorded
// as seeded with `kind` ("demo", "large" or another name).
bool seedIfEmpty(Database& database, const QString& kind,
                 const std::function<QList<SchoolPayload>()>& payloads, QString* error);

} // namespace kitabora
