#pragma once

#include "core/academics/marksheets.h"

#include <QList>
#include <QString>
#include <functional>

class QObject;

namespace kitabora {

struct Stores;
class ApiClient;

// The client's marks store is synthesised from the school's records, which
// is what the service was seeded with; what teachers have saved, submitted
// or had unlocked since then lives only in the service. These calls bring
// the store into agreement with the service: the client describes each of
// its sheets by a digest and the service sends back, whole, every sheet
// that differs (POST /api/marks/sync). `done` gets false when the service
// could not be asked; the store is then left as it was. Nothing is applied
// once `context` is gone.

// Every sheet of the school: after each bootstrap load.
void syncSchoolMarks(ApiClient& api, Stores& stores, const QString& schoolId, QObject* context,
                     std::function<void(bool)> done);
// These sheets only: after a save, a submission or an unlock.
void syncMarkSheets(ApiClient& api, Stores& stores, const QString& schoolId,
                    const QList<SheetKey>& sheets, QObject* context,
                    std::function<void(bool)> done);

} // namespace kitabora
