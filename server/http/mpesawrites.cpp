/*
 * Defines the writes on paybill money: matching one transaction by hand, matching automatically,
 * importing a statement and filing a confirmation. The two matching writes share a fixed order:
 * continueReceipts lifts the counter, the list sizes are noted, the matching runs, and
 * answerReceipts uses those sizes to find the new receipts and saves the highest number. Import
 * and confirmation add transactions and make no receipt. Apart from the receipt number, the
 * handlers change w.stores and make no storage call themselves.
 */
#include "server/http/mpesawrites.h"

#include "server/http/payloadreader.h"

#include "core/access/access.h"
#include "core/finance/ledger.h"
#include "core/finance/mpesamatch.h"
#include "core/finance/paybillfeed.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The key the payments write keeps the last receipt number of any school
// under: receipts made by matching run on from the same counter.
const QString kLastReceiptKey = u"finance.lastReceiptNo"_s;

// Shared by both matching writes. Their handlers hold no call that stores these rows, so a table
// that matching starts to change belongs in this list too.
const QStringList kMatchTables = {u"payments"_s,          u"invoices"_s,
                                  u"students"_s,          u"payment_promises"_s,
                                  u"fee_credits"_s,       u"mpesa_transactions"_s,
                                  u"mpesa_allocations"_s, u"mpesa_allocation_receipts"_s};

// An empty result means the user may go on. The text in what opens the message, so it has to read
// as the start of a sentence.
std::optional<ApiReply> financeOnly(const WriteRequest& w, const QString& what) {
    if (can(w.stores, &w.user, u"nav:finance"))
        return std::nullopt;
    return ApiReply::error(403, u"forbidden"_s, what + u" is for the bursar and the principal"_s);
}

// A name of nothing but blanks counts as missing and becomes Bursar; any other is passed on
// untrimmed.
QString staffName(const AppUser& user) {
    return user.name.trimmed().isEmpty() ? u"Bursar"_s : user.name;
}

// Receipts continue from the highest number the service handed out to any school.
std::optional<ApiReply> continueReceipts(WriteRequest& w) {
    QString error;
    // An absent value is no failure; the error text decides. A failed read stops the write here,
    // before a receipt could take a number already used.
    const std::optional<QString> last = w.database.metaValue(kLastReceiptKey, &error);
    if (!error.isEmpty())
        return ApiReply::error(500, u"storage_failure"_s, error);
    // The larger of the two wins: with 41 in the stores and 57 saved, numbering goes on from 57.
    // An absent value becomes an empty string, which toInt reads as 0.
    w.stores.payments.receiptCounter =
        std::max(w.stores.payments.receiptCounter, last.value_or(QString()).toInt());
    return std::nullopt;
}

// The receipts and credits made since the lists had `payments` and
// `credits` entries (new ones go first), into the answer; the counter moves
// past the highest receipt.
std::optional<ApiReply> answerReceipts(WriteRequest& w, qsizetype payments, qsizetype credits) {
    QJsonArray made, kept;
    int highest = 0;
    const QList<Payment>& all = w.stores.payments.payments;
    // With 8 payments noted before and 10 now, indexes 0 and 1 are the new ones. This holds as
    // long as matching removes none.
    for (qsizetype i = 0; i < all.size() - payments; ++i) {
        made.append(toJson(all.at(i)));
        // The number follows a four-character prefix. If the rest is not a whole number it counts
        // as 0 and cannot raise highest.
        highest = std::max(highest, all.at(i).receiptNo.mid(4).toInt());
    }
    const QList<FeeCredit>& allCredits = w.stores.payments.credits;
    for (qsizetype i = 0; i < allCredits.size() - credits; ++i)
        kept.append(toJson(allCredits.at(i)));
    w.answer.insert(u"payments"_s, made);
    w.answer.insert(u"credits"_s, kept);
    QString error;
    // A run that made no receipt leaves highest at 0. Saving that would set the shared number
    // back, so the key is then left as it is.
    if (highest > 0 && !w.database.setMetaValue(kLastReceiptKey, QString::number(highest), &error))
        return ApiReply::error(500, u"storage_failure"_s, error);
    return std::nullopt;
}

// The switch has no default, so a compiler can warn when a new kind is not handled. BadAllocations
// leaves the switch for the 400 at the end.
ApiReply refusalReply(const MatchRefusal& refusal) {
    switch (refusal.kind) {
    case MatchRefusal::Kind::UnknownTransaction:
    case MatchRefusal::Kind::UnknownStudent:
        return ApiReply::error(404, u"not_found"_s, refusal.message);
    case MatchRefusal::Kind::AlreadyMatched:
    case MatchRefusal::Kind::NothingOwed:
        return ApiReply::error(409, u"conflict"_s, refusal.message);
    case MatchRefusal::Kind::BadAllocations:
        break;
    }
    return ApiReply::error(400, u"bad_request"_s, refusal.message);
}

QJsonObject acknowledgement() {
    return {{u"ResultCode"_s, 0}, {u"ResultDesc"_s, u"Accepted"_s}};
}

} // namespace

WriteKind mpesaMatchWrite() {
    return {u"mpesa-match"_s, kMatchTables, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = financeOnly(w, u"Matching paybill payments"_s))
                    return refusal;
                PayloadReader body(w.body);
                const QString transactionId = body.text(u"transactionId"_s, 80);
                const QJsonArray list = body.list(u"allocations"_s, 50);
                QList<AllocationRequest> allocations;
                // The test on body keeps the loop from running once the body is refused; that
                // refusal is returned after the loop.
                for (qsizetype i = 0; body.ok() && i < list.size(); ++i) {
                    // An element that is not an object becomes an empty one, so it is the missing
                    // studentId that gets it refused.
                    PayloadReader item(list.at(i).toObject(),
                                       u"allocations["_s + QString::number(i) + u"]."_s);
                    const QString studentId = item.text(u"studentId"_s, 80);
                    const qint64 amount = item.whole(u"amount"_s, 1, 10'000'000);
                    if (!item.ok())
                        return item.refusal();
                    allocations.append({studentId, amount});
                }
                if (!body.ok())
                    return body.refusal();
                const QString schoolId = w.user.schoolId;
                // Runs before anything changes and gives the precise status for a refusal. The
                // check on matched further down is a last guard with a plain 400.
                if (const std::optional<MatchRefusal> refused =
                        matchRefusal(w.stores, schoolId, transactionId, allocations))
                    return refusalReply(*refused);
                if (auto failure = continueReceipts(w))
                    return failure;
                // Both sizes must be taken before matching adds its entries; afterwards new and
                // old could not be told apart.
                const qsizetype payments = w.stores.payments.payments.size();
                const qsizetype credits = w.stores.payments.credits.size();
                const std::optional<MpesaTransaction> matched = matchTransaction(
                    w.stores, schoolId, transactionId, allocations, staffName(w.user));
                if (!matched)
                    return ApiReply::error(400, u"bad_request"_s,
                                           u"The transaction could not be matched"_s);
                // The answer is assigned before answerReceipts, which inserts payments and credits
                // into it. Assigning it afterwards would drop them.
                w.answer = {{u"ok"_s, true}, {u"transaction"_s, toJson(*matched)}};
                return answerReceipts(w, payments, credits);
            }};
}

WriteKind mpesaAutoMatchWrite() {
    return {u"mpesa-auto-match"_s, kMatchTables, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = financeOnly(w, u"Matching paybill payments"_s))
                    return refusal;
                if (auto failure = continueReceipts(w))
                    return failure;
                const QString schoolId = w.user.schoolId;
                // Transactions matched in earlier runs have the status "matched" too. Remembering
                // which were unmatched at the start lets the answer list just those this run
                // settled.
                QSet<QString> unmatched;
                for (const MpesaTransaction& t : unmatchedFor(w.stores, schoolId))
                    unmatched.insert(t.id);
                const qsizetype payments = w.stores.payments.payments.size();
                const qsizetype credits = w.stores.payments.credits.size();
                const AutoMatchResult result = autoMatch(w.stores, schoolId, staffName(w.user));
                QJsonArray matched;
                for (const MpesaTransaction& t : w.stores.mpesa.transactions)
                    if (t.schoolId == schoolId && t.status == u"matched" &&
                        unmatched.contains(t.id))
                        matched.append(toJson(t));
                w.answer = {{u"ok"_s, true},
                            {u"matched"_s, result.matched},
                            {u"left"_s, result.left},
                            {u"transactions"_s, matched}};
                return answerReceipts(w, payments, credits);
            }};
}

WriteKind mpesaImportWrite() {
    return {u"mpesa-import"_s,
            {u"mpesa_transactions"_s},
            [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = financeOnly(w, u"Importing paybill statements"_s))
                    return refusal;
                PayloadReader body(w.body);
                const QJsonArray rows = body.list(u"rows"_s, 20000);
                if (!body.ok())
                    return body.refusal();
                // Rows are gathered in a separate list, so a bad one at the very end refuses the
                // import before any has reached the stores.
                QList<MpesaTransaction> read;
                read.reserve(rows.size());
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    const QJsonArray row = rows.at(i).toArray();
                    const QString where = u"rows["_s + QString::number(i) + u"]: "_s;
                    // Columns go by position, with the amount at index 4. An element that is not
                    // an array becomes an empty one and fails the size test, while a text column
                    // holding something else is read as an empty string.
                    if (row.size() != 6 || !row.at(4).isDouble())
                        return ApiReply::error(400, u"bad_request"_s,
                                               where + u"expected [code, time, phone, payer, "
                                                       u"amount, account]"_s);
                    MpesaTransaction t;
                    t.transactionId = row.at(0).toString();
                    t.timestamp = row.at(1).toString();
                    t.phone = feedPhone(row.at(2).toString());
                    t.payerName = row.at(3).toString();
                    const double amount = row.at(4).toDouble();
                    // 1500 stays 1500, while 1500.5, a negative or anything from 1e12 up becomes 0
                    // before paybillProblem sees it. The upper bound also keeps the conversion to
                    // qint64 within range.
                    t.amount = amount == std::floor(amount) && amount > 0 && amount < 1e12
                                   ? qint64(amount)
                                   : 0;
                    t.accountNumber = row.at(5).toString();
                    t.status = u"unmatched"_s;
                    if (const std::optional<QString> problem = paybillProblem(t))
                        return ApiReply::error(400, u"bad_request"_s, where + *problem);
                    read.append(std::move(t));
                }
                const QList<MpesaTransaction> added =
                    addPaybillTransactions(w.stores, w.user.schoolId, read);
                // Of 200 rows read with 180 added, the answer gives added 180 and known 20.
                w.answer = {{u"ok"_s, true},
                            {u"added"_s, int(added.size())},
                            {u"known"_s, int(read.size() - added.size())}};
                return std::nullopt;
            }};
}

WriteKind mpesaConfirmationWrite(const QString& shortCode) {
    // shortCode is captured by value, because the handler runs after this function has returned
    // and the caller's string may be gone by then.
    return {u"mpesa-confirmation"_s,
            {u"mpesa_transactions"_s},
            [shortCode](WriteRequest& w) -> std::optional<ApiReply> {
                QString problem;
                const std::optional<MpesaTransaction> t = readConfirmation(w.body, &problem);
                if (!t)
                    return ApiReply::error(400, u"bad_request"_s, problem);
                // Going through QVariant accepts the number as JSON text or as a JSON number. The
                // comparison is skipped when the school has no short code configured.
                const QString paybill = w.body.value(u"BusinessShortCode"_s).toVariant().toString();
                if (!shortCode.isEmpty() && paybill.trimmed() != shortCode)
                    return ApiReply::error(400, u"bad_request"_s,
                                           u"\"BusinessShortCode\" is not this school's paybill"_s);
                // The operator sends a confirmation again until it hears back:
                // a code already filed is acknowledged and nothing is stored.
                if (addPaybillTransactions(w.stores, w.user.schoolId, {*t}).isEmpty())
                    return ApiReply::json(acknowledgement());
                // A new payment gets the same acknowledgement as a repeated one, but through
                // w.answer, as a completed write.
                w.answer = acknowledgement();
                return std::nullopt;
            }};
}

} // namespace kitabora
