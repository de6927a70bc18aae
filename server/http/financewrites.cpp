/*
 * Builds two write kinds: one records a payment against an invoice, the other a promise to pay.
 * Both lambdas take the same path: check the user's right, read and check the body, call the core
 * function on w.stores, then put the result in w.answer. An empty return means success, a filled
 * one is the refusal to send. The payment also carries a receipt counter through the database's
 * meta values, which has to be read before the payment is recorded and stored again after it.
 */
#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/access/access.h"
#include "core/finance/ledger.h"
#include "core/people/students.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Far above any family's termly fees, far below what would overflow a sum.
constexpr qint64 kLargestReceipt = 10'000'000;
// The last receipt number handed out to any school of this service.
const QString kLastReceiptKey = u"finance.lastReceiptNo"_s;

// Empty when the user has the right, so a caller returns the value as it stands when it is filled.
// The text in what opens the message, as in "Recording payments is for the bursar and the
// principal".
std::optional<ApiReply> financeOnly(const WriteRequest& w, const QString& what) {
    if (can(w.stores, &w.user, u"nav:finance"))
        return std::nullopt;
    return ApiReply::error(403, u"forbidden"_s, what + u" is for the bursar and the principal"_s);
}

// Trimming serves only the test for a blank name: "  " becomes "Bursar", while " Ann " is returned
// with its spaces.
QString staffName(const AppUser& user) {
    return user.name.trimmed().isEmpty() ? u"Bursar"_s : user.name;
}

} // namespace

WriteKind paymentWrite() {
    return {u"payments"_s,
            {u"payments"_s, u"invoices"_s, u"students"_s, u"payment_promises"_s, u"fee_credits"_s},
            [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = financeOnly(w, u"Recording payments"_s))
                    return refusal;
                PayloadReader body(w.body);
                const QString invoiceNo = body.text(u"invoiceNo"_s, 40);
                const qint64 amount = body.whole(u"amount"_s, 1, kLargestReceipt);
                const QString method = body.oneOf(
                    u"method"_s, {u"M-Pesa"_s, u"Bank Transfer"_s, u"Cash"_s, u"Cheque"_s});
                const QString reference = body.optionalText(u"reference"_s, 60).value_or(QString());
                // None of the values read above is used before this check has passed.
                if (!body.ok())
                    return body.refusal();

                // Receipt numbers run on across every school of the service.
                QString error;
                const std::optional<QString> last = w.database.metaValue(kLastReceiptKey, &error);
                if (!error.isEmpty())
                    return ApiReply::error(500, u"storage_failure"_s, error);
                // The larger number wins, so the counter never moves backwards: with 118 in memory
                // and 120 stored it becomes 120. A missing key or a text that is no number counts
                // as 0 and leaves a positive counter alone.
                w.stores.payments.receiptCounter =
                    std::max(w.stores.payments.receiptCounter, last.value_or(QString()).toInt());

                const std::optional<Payment> payment =
                    recordPayment(w.stores, w.user.schoolId, invoiceNo, amount, method, reference,
                                  staffName(w.user));
                if (!payment)
                    return ApiReply::error(404, u"not_found"_s,
                                           u"No invoice "_s + invoiceNo + u" in this school"_s);
                // Cuts off the first four characters and keeps the rest, which the next payment
                // reads back with toInt(). Four characters followed by 121 are stored as "121"; a
                // prefix of another length would break that reading.
                const QString number = payment->receiptNo.mid(4);
                if (!w.database.setMetaValue(kLastReceiptKey, number, &error))
                    return ApiReply::error(500, u"storage_failure"_s, error);

                QJsonObject answer{{u"ok"_s, true}, {u"payment"_s, toJson(*payment)}};
                // A credit belongs to this payment when it carries the same receipt number.
                // Without a match the answer has no "credit" field; with several, the last one
                // stands, as insert() replaces the value.
                for (const FeeCredit& c : w.stores.payments.credits)
                    if (c.receiptNo == payment->receiptNo)
                        answer.insert(u"credit"_s, toJson(c));
                w.answer = answer;
                return std::nullopt;
            }};
}

WriteKind promiseWrite() {
    return {u"promises"_s, {u"payment_promises"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = financeOnly(w, u"Recording promises to pay"_s))
                    return refusal;
                PayloadReader body(w.body);
                const QString studentId = body.text(u"studentId"_s, 80);
                const qint64 amount = body.whole(u"amount"_s, 1, kLargestReceipt);
                const QString promisedDate = body.date(u"promisedDate"_s);
                // Stays optional down to recordPromise, so a missing note remains distinct from an
                // empty one; paymentWrite turns a missing reference into an empty string instead.
                const std::optional<QString> note = body.optionalText(u"note"_s, 500);
                if (!body.ok())
                    return body.refusal();
                // Looked up within the user's own school, so an id from another school gets the
                // 404. The promise then takes its name from the student found here, not from the
                // request.
                const std::optional<Student> student =
                    studentById(w.stores, w.user.schoolId, studentId);
                if (!student)
                    return ApiReply::error(404, u"not_found"_s,
                                           u"No student "_s + studentId + u" in this school"_s);
                const std::optional<PaymentPromise> promise =
                    recordPromise(w.stores, w.user.schoolId, student->id, student->name, amount,
                                  promisedDate, staffName(w.user), note);
                if (!promise)
                    return ApiReply::error(400, u"bad_request"_s, u"The promise is incomplete"_s);
                w.answer = QJsonObject{{u"ok"_s, true}, {u"promise"_s, toJson(*promise)}};
                return std::nullopt;
            }};
}

} // namespace kitabora
