/*
 * Describes how payments, promises and fee credits map to their tables, and offers a bootstrap
 * step for each. Every column pairs a table name with a client name, a value type and the member
 * that holds it. The three records are flat, with no child rows to gather, so the generic
 * tableStep serves them all and no load or write function is written by hand.
 */
#include "core/finance/payments.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<Payment>& describe(Tag<Payment>) {
    using R = Payment;
    // Table and client names differ in more than spelling for some columns: amount_kes is "amount"
    // and received_by_name is "receivedBy".
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"receipt_no", "receiptNo", Text, &R::receiptNo},
        {"invoice_no", "invoiceNo", Text, &R::invoiceNo},
        {"student_name", "studentName", Text, &R::studentName},
        {"amount_kes", "amount", Money, &R::amount},
        {"method", "method", Text, &R::method},
        {"reference", "reference", Text, &R::reference},
        {"date", "date", Text, &R::date},
        {"received_by_name", "receivedBy", Text, &R::receivedBy},
    };
    // Both the columns and the description are static because the function returns a reference,
    // which has to outlive the call.
    static constexpr RecordDescription<R> description{.table = "payments"_L1, .columns = columns};
    return description;
}

const RecordDescription<PaymentPromise>& describe(Tag<PaymentPromise>) {
    using R = PaymentPromise;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_id", "studentId", Text, &R::studentId},
        {"student_name", "studentName", Text, &R::studentName},
        {"amount_kes", "amount", Money, &R::amount},
        {"promised_date", "promisedDate", Text, &R::promisedDate},
        {"made_on", "madeOn", Text, &R::madeOn},
        {"recorded_by_name", "recordedBy", Text, &R::recordedBy},
        {"status", "status", Text, &R::status},
        {"note", "note", OptionalText, &R::note},
        {"kept_on", "keptOn", OptionalText, &R::keptOn},
    };
    static constexpr RecordDescription<R> description{.table = "payment_promises"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<FeeCredit>& describe(Tag<FeeCredit>) {
    using R = FeeCredit;
    // The amount may be negative: 2000 kept from an overpayment is stored as 2000, and its later
    // use as -2000. Only money kept from a receipt has a receipt_no, hence the optional type.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_id", "studentId", Text, &R::studentId},
        {"student_name", "studentName", Text, &R::studentName},
        {"amount_kes", "amount", Money, &R::amount},
        {"date", "date", Text, &R::date},
        {"invoice_no", "invoiceNo", Text, &R::invoiceNo},
        {"receipt_no", "receiptNo", OptionalText, &R::receiptNo},
    };
    static constexpr RecordDescription<R> description{.table = "fee_credits"_L1,
                                                      .columns = columns};
    return description;
}

BootstrapStep paymentsStep() {
    // The first pointer picks the payment store within Stores, the second the list within that
    // store; the next two steps differ only in the second.
    return tableStep<&Stores::payments, &PaymentStore::payments>();
}

BootstrapStep paymentPromisesStep() {
    return tableStep<&Stores::payments, &PaymentStore::promises>();
}

BootstrapStep feeCreditsStep() {
    return tableStep<&Stores::payments, &PaymentStore::credits>();
}

} // namespace kitabora
