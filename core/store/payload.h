#pragma once

#include <QJsonObject>
#include <QString>

namespace kitabora {

struct Stores;

// The bootstrap answer {typed, raw} for one school, built from the stores:
// the inverse of applyBootstrap, with every collection and table present.
QJsonObject bootstrapPayload(const Stores& stores, const QString& schoolId);

} // namespace kitabora
