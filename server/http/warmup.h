#pragma once

#include "server/storage/database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

class AnswerCache;
class SchoolStates;

// The schools stored in the database (each its own owner), by id.
std::optional<QStringList> storedSchoolIds(const Database& database, QString* error);

// Reads every stored school's records and its whole bootstrap once, so that
// the first sign-in after the service starts finds them ready instead of
// waiting while a large school is read. A school that cannot be read is
// logged and left to be read when it is asked for.
void warmUpSchools(const Database& database, SchoolStates& states, AnswerCache& answers);

} // namespace kitabora
