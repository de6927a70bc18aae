#pragma once

#include "core/academics/markstore.h"
#include "server/storage/database.h"

#include <QJsonObject>
#include <QList>
#include <optional>

namespace kitabora {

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

// Writes the seed into a database that has never been seeded, in one
// transaction; a seeded database is left as it is.
bool seedIfEmpty(Database& database, SeedKind kind, QString* error, int largeStudents = 2000);

} // namespace kitabora
