#pragma once

#include <QByteArray>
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
// text that is no JSON object changes nothing and says why. The load takes
// the text: when nobody else shares it, each table's text is handed back to
// the system as soon as its step has read it, so that a big school's answer
// and its stores are never held whole side by side. Pass a copy to keep it.
std::optional<QString> applyBootstrap(Stores& stores, QByteArray payloadText);
std::optional<QString> applyBootstrap(Stores& stores, const QJsonObject& payload);

} // namespace kitabora
