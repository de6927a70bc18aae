/*
 * Converts books and loans between records and JSON objects. A reader fills a default record from
 * the object, and the toJson overload for that type writes the same keys, so the two must change
 * together when a field is added or renamed. Counts go through intOr0 into int fields, and the
 * fine, a double, through numberOr0.
 */
#include "core/operations/library.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

Book bookFromJson(const QJsonObject& o) {
    Book r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.isbn = textOrEmpty(o[u"isbn"]);
    r.title = textOrEmpty(o[u"title"]);
    r.author = textOrEmpty(o[u"author"]);
    r.category = textOrEmpty(o[u"category"]);
    r.shelf = textOrEmpty(o[u"shelf"]);
    r.copies = intOr0(o[u"copies"]);
    r.available = intOr0(o[u"available"]);
    return r;
}

Loan loanFromJson(const QJsonObject& o) {
    Loan r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.bookTitle = textOrEmpty(o[u"bookTitle"]);
    r.borrower = textOrEmpty(o[u"borrower"]);
    r.borrowerType = textOrEmpty(o[u"borrowerType"]);
    r.issuedDate = textOrEmpty(o[u"issuedDate"]);
    r.dueDate = textOrEmpty(o[u"dueDate"]);
    // The one optional field of a loan: the std::optional can tell a loan without a return date
    // from one with an empty text, so it has its own helpers, optionalText here and putOptional in
    // toJson.
    r.returnedDate = optionalText(o[u"returnedDate"]);
    // The status is taken from the object, not worked out from the dates.
    r.status = textOrEmpty(o[u"status"]);
    r.fine = numberOr0(o[u"fine"]);
    return r;
}

QJsonObject toJson(const Book& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"isbn"_s, r.isbn);
    o.insert(u"title"_s, r.title);
    o.insert(u"author"_s, r.author);
    o.insert(u"category"_s, r.category);
    o.insert(u"shelf"_s, r.shelf);
    o.insert(u"copies"_s, r.copies);
    o.insert(u"available"_s, r.available);
    return o;
}

QJsonObject toJson(const Loan& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"bookTitle"_s, r.bookTitle);
    o.insert(u"borrower"_s, r.borrower);
    o.insert(u"borrowerType"_s, r.borrowerType);
    o.insert(u"issuedDate"_s, r.issuedDate);
    o.insert(u"dueDate"_s, r.dueDate);
    putOptional(o, u"returnedDate"_s, r.returnedDate);
    o.insert(u"status"_s, r.status);
    o.insert(u"fine"_s, r.fine);
    return o;
}

} // namespace kitabora
