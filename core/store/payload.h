#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kitabora {

struct Stores;

// The bootstrap answer {typed, raw} for one school, built from the stores:
// the inverse of applyBootstrap, with every collection and table present.
QJsonObject bootstrapPayload(const Stores& stores, const QString& schoolId);

// The same for only the steps that own one of the named tables: the answer
// {typed, raw} carries those steps' members (and only those). What a write
// compares before and after it changes the stores.
QJsonObject bootstrapPayloadOf(const Stores& stores, const QString& schoolId,
                               const QStringList& tables);

} // namespace kitabora
