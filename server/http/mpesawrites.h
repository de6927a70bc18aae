#pragma once

#include "server/http/writedispatcher.h"

namespace kitabora {

// Paybill reconciliation, for holders of "nav:finance" (the bursar and the
// principal). Receipts are numbered by the service, as recorded payments are.

// "mpesa-match" {transactionId, allocations: [{studentId, amount}]}: the
// receipts, invoices, fee balances, credits, promises and the transaction's
// status together; answers {transaction, payments, credits} with what it made.
WriteKind mpesaMatchWrite();
// "mpesa-auto-match" {}: every unambiguous transaction of the queue; answers
// {matched, left, transactions, payments, credits}.
WriteKind mpesaAutoMatchWrite();
// "mpesa-import" {rows: [[code, "YYYY-MM-DD HH:MM", phone, payer, amount,
// account], …]}: statement rows read by the client (the phone as digits is
// spaced out as the feed shows phones); files those whose code the school
// does not know yet; answers {added, known}.
WriteKind mpesaImportWrite();
// The operator's confirmation of one payment, for the endpoint that checked
// its token (the user is the school's paybill); a code already known is
// acknowledged again and changes nothing.
WriteKind mpesaConfirmationWrite(const QString& shortCode);

} // namespace kitabora
