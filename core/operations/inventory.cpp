/*
 * Converts assets, stock items and procurement orders between records and JSON objects with
 * camelCase keys. Each reader fills a default record key by key, and the matching toJson writes
 * the same keys back, so a field needs a line on both sides to survive a round trip. The readers
 * have distinct names because they take the same argument type, while toJson is overloaded on the
 * record.
 */
#include "core/operations/inventory.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

// The object is const, so operator[] yields an undefined value for an absent key and inserts
// nothing; the helpers turn that value into the field's content.
Asset assetFromJson(const QJsonObject& o) {
    Asset r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.tag = textOrEmpty(o[u"tag"]);
    r.name = textOrEmpty(o[u"name"]);
    r.category = textOrEmpty(o[u"category"]);
    r.location = textOrEmpty(o[u"location"]);
    r.condition = textOrEmpty(o[u"condition"]);
    r.value = numberOr0(o[u"value"]);
    r.purchaseDate = textOrEmpty(o[u"purchaseDate"]);
    return r;
}

StockItem stockItemFromJson(const QJsonObject& o) {
    StockItem r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.name = textOrEmpty(o[u"name"]);
    r.category = textOrEmpty(o[u"category"]);
    r.unit = textOrEmpty(o[u"unit"]);
    r.quantity = numberOr0(o[u"quantity"]);
    r.reorderLevel = numberOr0(o[u"reorderLevel"]);
    return r;
}

ProcurementOrder procurementOrderFromJson(const QJsonObject& o) {
    ProcurementOrder r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.orderNo = textOrEmpty(o[u"orderNo"]);
    r.supplier = textOrEmpty(o[u"supplier"]);
    r.description = textOrEmpty(o[u"description"]);
    r.amount = numberOr0(o[u"amount"]);
    r.date = textOrEmpty(o[u"date"]);
    // The status is not checked against the known values, so a new status needs no change here.
    r.status = textOrEmpty(o[u"status"]);
    return r;
}

// QJsonObject keeps its keys sorted, so the order of these inserts does not show in the output.
QJsonObject toJson(const Asset& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"tag"_s, r.tag);
    o.insert(u"name"_s, r.name);
    o.insert(u"category"_s, r.category);
    o.insert(u"location"_s, r.location);
    o.insert(u"condition"_s, r.condition);
    o.insert(u"value"_s, r.value);
    o.insert(u"purchaseDate"_s, r.purchaseDate);
    return o;
}

QJsonObject toJson(const StockItem& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"name"_s, r.name);
    o.insert(u"category"_s, r.category);
    o.insert(u"unit"_s, r.unit);
    o.insert(u"quantity"_s, r.quantity);
    o.insert(u"reorderLevel"_s, r.reorderLevel);
    return o;
}

QJsonObject toJson(const ProcurementOrder& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"orderNo"_s, r.orderNo);
    o.insert(u"supplier"_s, r.supplier);
    o.insert(u"description"_s, r.description);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"date"_s, r.date);
    o.insert(u"status"_s, r.status);
    return o;
}

} // namespace kitabora
