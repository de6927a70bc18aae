#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// Fills the stores from a bootstrap answer {typed, raw}, store by store in a
// fixed order. The first missing table or unusable row stops the load and is
// returned as a message: stores filled before it keep the payload's data,
// later ones keep what they had. std::nullopt when everything was applied.
// The answer as the service sent it, JSON text parsed once and read in place;
// text that is no JSON object changes nothing and says why.
std::optional<QString> applyBootstrap(Stores& stores, QByteArrayView payloadText);
std::optional<QString> applyBootstrap(Stores& stores, const QJsonObject& payload);

} // namespace kitabora
