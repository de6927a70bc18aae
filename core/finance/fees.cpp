/*
 * Converts fee items, fee structures and invoices to and from JSON. A structure nests its items,
 * so its functions rely on the ones for FeeItem, while an invoice is flat and stands alone.
 */
#include "core/finance/fees.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

FeeItem feeItemFromJson(const QJsonObject& o) {
    FeeItem r;
    r.name = textOrEmpty(o[u"name"]);
    r.amount = numberOr0(o[u"amount"]);
    // Kept optional instead of falling back to empty text, because an absent value has its own
    // meaning: the item applies to every student.
    r.appliesTo = optionalText(o[u"appliesTo"]);
    return r;
}

FeeStructure feeStructureFromJson(const QJsonObject& o) {
    FeeStructure r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.className = textOrEmpty(o[u"className"]);
    r.term = intOr0(o[u"term"]);
    r.year = intOr0(o[u"year"]);
    // toArray() gives an empty array when the key is missing or holds something else, so such a
    // structure ends up with no items and no error.
    r.items = listFromJson<FeeItem>(o[u"items"].toArray(), feeItemFromJson);
    return r;
}

// Amount, paid and status are taken as sent; nothing here checks that the status agrees with the
// two sums.
Invoice invoiceFromJson(const QJsonObject& o) {
    Invoice r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.invoiceNo = textOrEmpty(o[u"invoiceNo"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.className = textOrEmpty(o[u"className"]);
    r.term = intOr0(o[u"term"]);
    r.year = intOr0(o[u"year"]);
    r.amount = numberOr0(o[u"amount"]);
    r.paid = numberOr0(o[u"paid"]);
    r.status = textOrEmpty(o[u"status"]);
    r.dueDate = textOrEmpty(o[u"dueDate"]);
    return r;
}

QJsonObject toJson(const FeeItem& r) {
    QJsonObject o;
    o.insert(u"name"_s, r.name);
    o.insert(u"amount"_s, r.amount);
    // Goes through putOptional because a plain insert has no way to express the absent case.
    putOptional(o, u"appliesTo"_s, r.appliesTo);
    return o;
}

QJsonObject toJson(const FeeStructure& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"className"_s, r.className);
    o.insert(u"term"_s, r.term);
    o.insert(u"year"_s, r.year);
    o.insert(u"items"_s, listToJson(r.items));
    return o;
}

// The balance is not written as a field of its own; a reader derives it from amount and paid.
QJsonObject toJson(const Invoice& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"invoiceNo"_s, r.invoiceNo);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"className"_s, r.className);
    o.insert(u"term"_s, r.term);
    o.insert(u"year"_s, r.year);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"paid"_s, r.paid);
    o.insert(u"status"_s, r.status);
    o.insert(u"dueDate"_s, r.dueDate);
    return o;
}

} // namespace kitabora
