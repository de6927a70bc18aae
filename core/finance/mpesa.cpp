/*
 * Turns paybill transactions and the student shares nested in them into JSON objects and back.
 * Reading fills a fresh record field by field and has no failure result of its own, so checking
 * the values is left to the caller. The transaction functions handle the nested list through the
 * allocation ones. The key strings must be spelled alike on both sides, or a field that was
 * written is not found when it is read back.
 */
#include "core/finance/mpesa.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

MpesaAllocation mpesaAllocationFromJson(const QJsonObject& o) {
    MpesaAllocation r;
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.amount = numberOr0(o[u"amount"]);
    r.receiptNos = textList(o[u"receiptNos"]);
    return r;
}

MpesaTransaction mpesaTransactionFromJson(const QJsonObject& o) {
    MpesaTransaction r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.transactionId = textOrEmpty(o[u"transactionId"]);
    r.phone = textOrEmpty(o[u"phone"]);
    r.payerName = textOrEmpty(o[u"payerName"]);
    r.amount = numberOr0(o[u"amount"]);
    r.accountNumber = textOrEmpty(o[u"accountNumber"]);
    r.timestamp = textOrEmpty(o[u"timestamp"]);
    r.status = textOrEmpty(o[u"status"]);
    // Anything but an array, including a missing key, reads as no allocations at all, while an
    // empty array reads as a list that is present but empty.
    r.matchedTo = o[u"matchedTo"].isArray()
                      ? std::optional<QList<MpesaAllocation>>(listFromJson<MpesaAllocation>(
                            o[u"matchedTo"].toArray(), mpesaAllocationFromJson))
                      : std::nullopt;
    r.matchedBy = optionalText(o[u"matchedBy"]);
    r.matchedAt = optionalText(o[u"matchedAt"]);
    return r;
}

QJsonObject toJson(const MpesaAllocation& r) {
    QJsonObject o;
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"receiptNos"_s, toJsonArray(r.receiptNos));
    return o;
}

QJsonObject toJson(const MpesaTransaction& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"transactionId"_s, r.transactionId);
    o.insert(u"phone"_s, r.phone);
    o.insert(u"payerName"_s, r.payerName);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"accountNumber"_s, r.accountNumber);
    o.insert(u"timestamp"_s, r.timestamp);
    o.insert(u"status"_s, r.status);
    // The key is left out when there is no list, so the reader's "absent" and "empty" stay
    // distinct over a round trip.
    if (r.matchedTo)
        o.insert(u"matchedTo"_s, listToJson(*r.matchedTo));
    putOptional(o, u"matchedBy"_s, r.matchedBy);
    putOptional(o, u"matchedAt"_s, r.matchedAt);
    return o;
}

} // namespace kitabora
