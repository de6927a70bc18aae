#pragma once

#include "core/academics/markstore.h"
#include "server/storage/database.h"

#include <QList>
#include <QString>

namespace kitabora {

struct Stores;

// The marks and mark submissions the service holds beside the bootstrap
// tables: every school's marks in store order, a mark's row identified by
// the school and its position in that order (positions never move: the
// service appends marks and changes them in place, it never removes one).

// Creates the tables if they are missing. Run with the schema.
bool ensureMarkTables(Database& database, QString* error);

// Writes a school's marks and submissions after any it already has, in
// their order (the seed). Runs inside the caller's transaction.
bool appendStoredMarks(Database& database, const QString& schoolId, const QList<Mark>& marks,
                       const QList<MarkSubmission>& submissions, QString* error);

// Loads the school's stored marks and submissions into its stores (a
// SchoolStates loader): the stores hold exactly those from then on.
bool loadStoredMarks(const Database& database, const QString& schoolId, Stores& stores,
                     QString* error);

// Stores the rows at these positions of the store as they are now (each
// changed in place or newly appended), inside the caller's transaction.
bool storeMarkRows(Database& database, const QString& schoolId, const MarkStore& store,
                   const QList<qsizetype>& positions, QString* error);

// Stores the submission as it is now, a new one after the school's others.
bool storeSubmission(Database& database, const MarkSubmission& submission, QString* error);

} // namespace kitabora
