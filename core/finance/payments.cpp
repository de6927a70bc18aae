/*
 * Converts payments and payment promises to and from JSON objects, one member at a time. Each
 * reader and its toJson use the same keys, so a member added to a record needs a line in both
 * directions or it is lost on the way. These keys also match the client names listed in the record
 * descriptions, and should change together with them.
 */
#include "core/finance/payments.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

Payment paymentFromJson(const QJsonObject& o) {
    Payment r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.receiptNo = textOrEmpty(o[u"receiptNo"]);
    r.invoiceNo = textOrEmpty(o[u"invoiceNo"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    // The amount is a whole number in qint64, not text, so it has its own helper here.
    r.amount = numberOr0(o[u"amount"]);
    r.method = textOrEmpty(o[u"method"]);
    r.reference = textOrEmpty(o[u"reference"]);
    r.date = textOrEmpty(o[u"date"]);
    r.receivedBy = textOrEmpty(o[u"receivedBy"]);
    return r;
}

PaymentPromise paymentPromiseFromJson(const QJsonObject& o) {
    PaymentPromise r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.amount = numberOr0(o[u"amount"]);
    r.promisedDate = textOrEmpty(o[u"promisedDate"]);
    r.madeOn = textOrEmpty(o[u"madeOn"]);
    r.recordedBy = textOrEmpty(o[u"recordedBy"]);
    r.status = textOrEmpty(o[u"status"]);
    // note and keptOn are std::optional, so absent can be told from empty; they need a different
    // helper from the plain texts above.
    r.note = optionalText(o[u"note"]);
    r.keptOn = optionalText(o[u"keptOn"]);
    return r;
}

QJsonObject toJson(const Payment& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"receiptNo"_s, r.receiptNo);
    o.insert(u"invoiceNo"_s, r.invoiceNo);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"method"_s, r.method);
    o.insert(u"reference"_s, r.reference);
    o.insert(u"date"_s, r.date);
    o.insert(u"receivedBy"_s, r.receivedBy);
    return o;
}

QJsonObject toJson(const PaymentPromise& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"promisedDate"_s, r.promisedDate);
    o.insert(u"madeOn"_s, r.madeOn);
    o.insert(u"recordedBy"_s, r.recordedBy);
    o.insert(u"status"_s, r.status);
    // A std::optional cannot be inserted as a JSON value directly, so these two go through
    // putOptional, the counterpart of optionalText in the reader.
    putOptional(o, u"note"_s, r.note);
    putOptional(o, u"keptOn"_s, r.keptOn);
    return o;
}

} // namespace kitabora
