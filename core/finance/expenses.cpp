/*
 * Converts expenses and scholarships between their structs and JSON objects, one pair of functions
 * for each type. Both directions must spell a key the same way, and no step reports an error, so a
 * mismatch shows up only as a lost value.
 */
#include "core/finance/expenses.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

// A missing key reads as an undefined QJsonValue, which goes to the helper like any other value.
// The caller gets an Expense back in every case and has to check required fields such as the id
// itself.
Expense expenseFromJson(const QJsonObject& o) {
    Expense r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.date = textOrEmpty(o[u"date"]);
    r.category = textOrEmpty(o[u"category"]);
    r.description = textOrEmpty(o[u"description"]);
    r.amount = numberOr0(o[u"amount"]);
    r.approvedBy = textOrEmpty(o[u"approvedBy"]);
    r.status = textOrEmpty(o[u"status"]);
    return r;
}

Scholarship scholarshipFromJson(const QJsonObject& o) {
    Scholarship r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.name = textOrEmpty(o[u"name"]);
    r.sponsor = textOrEmpty(o[u"sponsor"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.className = textOrEmpty(o[u"className"]);
    r.type = textOrEmpty(o[u"type"]);
    r.amount = numberOr0(o[u"amount"]);
    r.term = intOr0(o[u"term"]);
    r.status = textOrEmpty(o[u"status"]);
    return r;
}

// The approver goes out as stored, so an unapproved expense carries its "—" as ordinary text.
QJsonObject toJson(const Expense& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"date"_s, r.date);
    o.insert(u"category"_s, r.category);
    o.insert(u"description"_s, r.description);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"approvedBy"_s, r.approvedBy);
    o.insert(u"status"_s, r.status);
    return o;
}

QJsonObject toJson(const Scholarship& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"name"_s, r.name);
    o.insert(u"sponsor"_s, r.sponsor);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"className"_s, r.className);
    o.insert(u"type"_s, r.type);
    o.insert(u"amount"_s, r.amount);
    o.insert(u"term"_s, r.term);
    o.insert(u"status"_s, r.status);
    return o;
}

} // namespace kitabora
