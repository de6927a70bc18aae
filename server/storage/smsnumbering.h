#pragma once

#include "server/storage/database.h"

#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// Message log, campaign and gateway message numbers run across every school
// of the database, while a write holds one school's stores: this reads the
// highest numbers stored anywhere into those stores, so that the engines
// number on from them. Run inside the write's transaction.
bool loadNumbersUsed(const Database& database, Stores& stores, QString* error);

// The school whose campaign has a recipient with this gateway message id,
// or an empty text when none has; nothing when the database fails.
std::optional<QString> schoolOfGatewayMessage(const Database& database, const QString& messageId,
                                              QString* error);

} // namespace kitabora
