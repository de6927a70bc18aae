/*
 * Applies matches and statement imports to the local stores first and then sends the same work to
 * the school service. Both match functions take an undo, note the list sizes, run the core matcher
 * and collect the ids of the records it made before they send. When the answer comes, adopt swaps
 * those records for the service's own and the toast is worded from the answer. An import files its
 * rows locally, splits the whole statement into writes of limited size, and counts the answers in
 * a shared tally so that the end is reported once.
 */
#include "client/screens/finance/mpesachanges.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/finance/financechanges.h"
#include "client/session/schoolcontext.h"
#include "core/finance/paybillfeed.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// What one import write may carry: under the service's limit of 1 MiB on a
// request, with room for the JSON around the rows.
constexpr qsizetype kImportBytes = 960 * 1024;

// Has to be taken before the matcher runs, because an undo taken afterwards would hold the matched
// state. A list that matching starts to change must be added here as well, or undoing a match
// would leave that list altered.
StoreUndo matchUndo(Stores& stores) {
    return StoreUndo::of(stores.payments.payments, stores.payments.promises,
                         stores.payments.credits, stores.fees.invoices, stores.students.base,
                         stores.students.synthetic, stores.mpesa.transactions);
}

// What a match made here for the time being, to be replaced by what the
// service made.
struct Provisional {
    // Kept as ids, not positions, since other records may be put in front of these before the
    // answer arrives.
    QSet<QString> paymentIds;
    QSet<QString> creditIds;
};

// The two counts are the list sizes from before the match. New records are taken to be at the
// front: with 40 payments before and 42 now, indexes 0 and 1 are the new ones. So it depends on
// the matcher prepending, and must run before anything else adds to or removes from those lists.
Provisional madeSince(const Stores& stores, qsizetype payments, qsizetype credits) {
    Provisional out;
    for (qsizetype i = 0; i < stores.payments.payments.size() - payments; ++i)
        out.paymentIds.insert(stores.payments.payments.at(i).id);
    for (qsizetype i = 0; i < stores.payments.credits.size() - credits; ++i)
        out.creditIds.insert(stores.payments.credits.at(i).id);
    return out;
}

// The service's receipts, credits and matched transactions in place of the
// provisional ones; every figure they feed stays as the match left it.
void adopt(Stores& stores, const QString& schoolId, const Provisional& made,
           const QJsonObject& answer, const QJsonArray& transactions) {
    // Ids are compared together with the school, so another school's record in the same list stays
    // even if the ids agree.
    stores.payments.payments.removeIf(
        [&](const Payment& p) { return p.schoolId == schoolId && made.paymentIds.contains(p.id); });
    stores.payments.credits.removeIf([&](const FeeCredit& c) {
        return c.schoolId == schoolId && made.creditIds.contains(c.id);
    });
    const QJsonArray payments = answer.value(u"payments"_s).toArray();
    // Walking backwards while prepending keeps the service's order: for an answer of A, B it puts
    // B in front first, then A, and the list starts A, B.
    for (qsizetype i = payments.size() - 1; i >= 0; --i)
        stores.payments.payments.prepend(fromJson<Payment>(payments.at(i).toObject()));
    const QJsonArray credits = answer.value(u"credits"_s).toArray();
    for (qsizetype i = credits.size() - 1; i >= 0; --i)
        stores.payments.credits.prepend(fromJson<FeeCredit>(credits.at(i).toObject()));
    for (const QJsonValue& value : transactions) {
        const MpesaTransaction stored = fromJson<MpesaTransaction>(value.toObject());
        for (MpesaTransaction& t : stores.mpesa.transactions)
            if (t.schoolId == schoolId && t.id == stored.id)
                t = stored;
    }
}

} // namespace

bool sendMpesaMatch(AppContext& context, const QString& transactionId,
                    const QList<AllocationRequest>& allocations) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = matchUndo(stores);
    const qsizetype payments = stores.payments.payments.size();
    const qsizetype credits = stores.payments.credits.size();
    const std::optional<MpesaTransaction> matched =
        matchTransaction(stores, schoolId, transactionId, allocations, financeStaffName(context));
    if (!matched)
        return false;
    const Provisional made = madeSince(stores, payments, credits);
    context.school.refresh();

    QJsonArray shares;
    for (const AllocationRequest& a : allocations)
        shares.append(QJsonObject{{u"studentId"_s, a.studentId}, {u"amount"_s, a.amount}});
    // The answer may arrive after this function has returned, so the callback holds references to
    // objects that must outlive it and copies of everything local. With the school id copied, the
    // answer is filed under the school the match was made for, even if another one is current by
    // then.
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    const QJsonObject payload{{u"transactionId"_s, matched->id}, {u"allocations"_s, shares}};
    context.changes.send(
        {u"mpesa-match"_s,
         payload,
         std::move(undo),
         u"Could not match transaction"_s,
         [&stores, &school, &toasts, schoolId, made, matched](const QJsonObject& answer) {
             const QJsonObject stored = answer.value(u"transaction"_s).toObject();
             adopt(stores, schoolId, made, answer, {stored});
             school.refresh();
             // Without a transaction in the answer the toast falls back on the local match, and so
             // on its provisional receipt numbers.
             const MpesaTransaction t =
                 stored.isEmpty() ? *matched : fromJson<MpesaTransaction>(stored);
             QStringList receipts;
             for (const MpesaAllocation& a : t.matchedTo.value_or(QList<MpesaAllocation>()))
                 receipts += a.receiptNos;
             toasts.success(t.transactionId + u" matched"_s,
                            u"Receipt"_s + (receipts.size() > 1 ? u"s"_s : QString()) + u' ' +
                                receipts.join(u", "_s) + u" saved and balances updated."_s);
         },
         {}});
    return true;
}

void sendAutoMatch(AppContext& context) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = matchUndo(stores);
    const qsizetype payments = stores.payments.payments.size();
    const qsizetype credits = stores.payments.credits.size();
    const AutoMatchResult result = autoMatch(stores, schoolId, financeStaffName(context));
    context.school.refresh();
    if (result.matched == 0) {
        context.toasts.information(u"Nothing to auto-match"_s,
                                   u"Every remaining transaction has a typo, a split, an "
                                   u"overpayment or no account number — they need a human."_s);
        return;
    }
    const Provisional made = madeSince(stores, payments, credits);
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send(
        {u"mpesa-auto-match"_s,
         QJsonObject(),
         std::move(undo),
         u"Could not auto-match"_s,
         [&stores, &school, &toasts, schoolId, made](const QJsonObject& answer) {
             adopt(stores, schoolId, made, answer, answer.value(u"transactions"_s).toArray());
             school.refresh();
             const int n = answer.value(u"matched"_s).toInt();
             const int left = answer.value(u"left"_s).toInt();
             toasts.success(u"Auto-matched "_s + QString::number(n) + u" transaction"_s +
                                (n == 1 ? QString() : u"s"_s),
                            u"Exact account matches within balance were receipted. "_s +
                                QString::number(left) + u" left for manual review."_s);
         },
         {}});
}

int sendStatementImport(AppContext& context, const QList<MpesaTransaction>& transactions,
                        std::function<void()> settled) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = StoreUndo::of(stores.mpesa.transactions);
    const QList<MpesaTransaction> added = addPaybillTransactions(stores, schoolId, transactions);
    context.school.refresh();
    // Everything read goes to the service, which knows what arrived there
    // since this client loaded. A statement goes as one write while it fits
    // the service's limit on a request (some 10,000 rows); a longer one goes
    // in as few writes as fit, each whole, and a repeat adds nothing twice.
    QList<QJsonArray> parts{{}};
    qsizetype partBytes = 0;
    for (const MpesaTransaction& t : transactions) {
        QString phone = t.phone;
        phone.remove(u' '); // the service spaces it out again
        const QJsonArray row{t.transactionId, t.timestamp,      phone,
                             t.payerName,     double(t.amount), t.accountNumber};
        // An estimate, as size() counts UTF-16 units and not bytes; name and account count double
        // because letters outside ASCII take more than one byte in UTF-8. An id of 10, a time of
        // 16, a phone of 12, a name of 10 and an account of 4 give 40 + 10 + 16 + 12 + 20 + 8 =
        // 106.
        const qsizetype bytes = 40 + t.transactionId.size() + t.timestamp.size() + phone.size() +
                                t.payerName.size() * 2 + t.accountNumber.size() * 2;
        // The limit is 983,040 bytes: a part at 983,000 that is offered a row of 106 is closed,
        // and the row opens the next one. The check for an empty part keeps a single row above the
        // limit from leaving an empty write behind.
        if (partBytes + bytes > kImportBytes && !parts.last().isEmpty()) {
            parts.append(QJsonArray());
            partBytes = 0;
        }
        parts.last().append(row);
        partBytes += bytes;
    }

    struct Tally {
        int added = 0;
        int known = 0;
        int waiting = 0;
        bool refused = false;
        std::function<void()> settled;
    };
    auto tally = std::make_shared<Tally>();
    // Set to the full count before the first send, so that an early answer cannot bring it to zero
    // while other parts are still to go.
    tally->waiting = int(parts.size());
    tally->settled = std::move(settled);
    Toasts& toasts = context.toasts;
    const auto finished = [&toasts, tally] {
        if (--tally->waiting > 0)
            return;
        // One refused part holds back the success toast for the whole statement, but settled runs
        // regardless, so a caller can use it to end a progress display.
        if (!tally->refused)
            toasts.success(u"Statement imported"_s,
                           QString::number(tally->added) + u" new transaction"_s +
                               (tally->added == 1 ? QString() : u"s"_s) +
                               u" added to the queue; "_s + QString::number(tally->known) +
                               u" already known."_s);
        if (tally->settled)
            tally->settled();
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QJsonObject payload{{u"rows"_s, parts.at(i)}};
        // The undo can be moved only once, so the first part carries it and later parts get an
        // empty one.
        context.changes.send({u"mpesa-import"_s, payload, i == 0 ? std::move(undo) : StoreUndo(),
                              u"Could not import the statement"_s,
                              [tally, finished](const QJsonObject& answer) {
                                  tally->added += answer.value(u"added"_s).toInt();
                                  tally->known += answer.value(u"known"_s).toInt();
                                  finished();
                              },
                              [tally, finished](const ApiError&) {
                                  tally->refused = true;
                                  finished();
                              }});
    }
    // Counts the rows new to the local store, known at once; the toast's figure comes from the
    // service and can differ.
    return int(added.size());
}

} // namespace kitabora
