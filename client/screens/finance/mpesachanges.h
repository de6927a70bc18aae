#pragma once

#include "core/finance/mpesamatch.h"

#include <QList>
#include <QString>
#include <functional>

namespace kitabora {

struct AppContext;

// Matches a paybill transaction in the stores at once and sends the match
// to the school service, which numbers the receipts: its numbers replace
// the provisional ones before the success toast names them. False, with
// nothing changed or sent, when core refuses the allocations.
bool sendMpesaMatch(AppContext& context, const QString& transactionId,
                    const QList<AllocationRequest>& allocations);

// Runs auto-match on the school's queue the same way; the toast says what
// the service matched. Nothing is sent when nothing could be matched.
void sendAutoMatch(AppContext& context);

// Files statement transactions the school does not know yet and sends them
// to the service; `settled` runs once the service has answered either way.
// Answers how many were new here.
int sendStatementImport(AppContext& context, const QList<MpesaTransaction>& transactions,
                        std::function<void()> settled);

} // namespace kitabora
