#pragma once

#include "core/finance/payments.h"

#include <QString>
#include <optional>

namespace kitabora {

struct AppContext;

// The acting user's name as it goes on receipts and promises; "Bursar"
// without one.
QString financeStaffName(AppContext& context);

// Receipts a payment in the stores at once and sends it to the school
// service, which allocates the receipt number: the provisional number is
// replaced by the service's before the success toast names it. Nothing
// changes or is sent when the invoice is unknown or the amount not above 0.
std::optional<Payment> sendPayment(AppContext& context, const QString& invoiceNo, qint64 amount,
                                   const QString& method, const QString& reference);

// Records a promise to pay the same way; the service allocates its id.
std::optional<PaymentPromise> sendPromise(AppContext& context, const QString& studentId,
                                          const QString& studentName, qint64 amount,
                                          const QString& promisedDate,
                                          const std::optional<QString>& note);

} // namespace kitabora
