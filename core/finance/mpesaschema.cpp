/*
 * Maps M-Pesa transactions, their allocations and the allocations' receipt numbers onto three
 * tables, and builds the bootstrap step that loads and writes them together. In memory the three
 * levels are nested: a transaction holds its allocations and an allocation holds its receipt
 * numbers. Loading therefore works from the innermost table outwards, while writing flattens the
 * nesting and makes up the ids that tie the rows together again.
 */
#include "core/finance/mpesa.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<MpesaAllocationReceipt>& describe(Tag<MpesaAllocationReceipt>) {
    using R = MpesaAllocationReceipt;
    static constexpr Column<R> columns[] = {
        {"allocation_id", "allocationId", Text, &R::allocationId},
        {"receipt_no", "receiptNo", Text, &R::receiptNo},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "mpesa_allocation_receipts"_L1,
                                                      .columns = columns};
    return description;
}

// An allocation hangs off the paybill code (transaction_id), not the
// transaction's row id; its own id only gathers its receipts.
const RecordDescription<MpesaAllocation>& describe(Tag<MpesaAllocation>) {
    using R = MpesaAllocation;
    // Columns with an empty second name and no member exist only in the table; writeMpesa fills id
    // and transaction_id itself. The receiptNos entry is the reverse, with no column, because its
    // values live in the receipts table.
    static constexpr Column<R> columns[] = {
        {"id", "", Text},
        {"transaction_id", "", Text},
        {"student_id", "studentId", Text, &R::studentId},
        {"student_name", "studentName", Text, &R::studentName},
        {"amount_kes", "amount", Money, &R::amount},
        {"", "receiptNos", Json, json<&R::receiptNos>()},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "mpesa_allocations"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<MpesaTransaction>& describe(Tag<MpesaTransaction>) {
    using R = MpesaTransaction;
    // The matchedTo entry has no column name, since its list is stored as rows of
    // mpesa_allocations; the load step puts it back.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"transaction_id", "transactionId", Text, &R::transactionId},
        {"phone", "phone", Text, &R::phone},
        {"payer_name", "payerName", Text, &R::payerName},
        {"amount_kes", "amount", Money, &R::amount},
        {"account_number", "accountNumber", Text, &R::accountNumber},
        {"occurred_at", "timestamp", Text, &R::timestamp},
        {"status", "status", Text, &R::status},
        {"", "matchedTo", Json, json<&R::matchedTo>()},
        {"matched_by_name", "matchedBy", OptionalText, &R::matchedBy},
        {"matched_at", "matchedAt", OptionalText, &R::matchedAt},
    };
    static constexpr RecordDescription<R> description{.table = "mpesa_transactions"_L1,
                                                      .columns = columns};
    return description;
}

namespace {

bool loadMpesa(BootstrapLoad& in) {
    // Receipt numbers by allocation id. They must be gathered before the allocations are read,
    // because each allocation takes its list from here.
    QHash<QString, QStringList> receipts;
    const auto receiptNo = [](WireTableReader& row) {
        return readRow<MpesaAllocationReceipt>(row).receiptNo;
    };
    if (!in.group<MpesaAllocationReceipt>("allocation_id"_L1, receiptNo, receipts))
        return false;
    QHash<QString, QList<MpesaAllocation>> allocations;
    const auto allocation = [&](WireTableReader& row) {
        MpesaAllocation a = readRow<MpesaAllocation>(row);
        // The row's own id is read straight from the reader, as MpesaAllocation has no member to
        // hold it. An allocation without receipts gets an empty list.
        a.receiptNos = receipts.value(row.text("id"_L1));
        return a;
    };
    if (!in.group<MpesaAllocation>("transaction_id"_L1, allocation, allocations))
        return false;
    return in.replace(in.stores().mpesa.transactions, [&](MpesaTransaction& t, WireTableReader&) {
        // Looked up by the paybill code, not by t.id. With no allocation rows matchedTo is left
        // alone, so unmatched does not turn into matched to an empty list.
        const auto group = allocations.constFind(t.transactionId);
        if (group != allocations.cend())
            t.matchedTo = *group;
    });
}

void writeMpesa(BootstrapWrite& out) {
    QJsonArray transactions, allocations, receipts;
    for (const MpesaTransaction& t : out.stores().mpesa.transactions) {
        // The stores may hold several schools' transactions; only those of the school being
        // written go out.
        if (t.schoolId != out.schoolId())
            continue;
        transactions.append(out.row(t));
        if (!t.matchedTo)
            continue;
        for (qsizetype i = 0; i < t.matchedTo->size(); ++i) {
            const MpesaAllocation& a = t.matchedTo->at(i);
            // The position makes the id, so the first allocation of "mp-nhh-shl7qk2m9p" becomes
            // "mp-nhh-shl7qk2m9p-a1". Its receipt rows carry the same id, which is what loadMpesa
            // groups them by.
            const QString allocationId = t.id + u"-a" + QString::number(i + 1);
            QJsonObject row = out.row(a);
            row.insert(u"id"_s, allocationId);
            row.insert(u"transaction_id"_s, t.transactionId);
            allocations.append(row);
            for (const QString& receipt : a.receiptNos)
                receipts.append(out.row(MpesaAllocationReceipt{allocationId, receipt}));
        }
    }
    out.put<MpesaTransaction>(transactions);
    out.put<MpesaAllocation>(allocations);
    out.put<MpesaAllocationReceipt>(receipts);
}

} // namespace

BootstrapStep mpesaStep() {
    return {tablesOf<MpesaAllocationReceipt, MpesaAllocation, MpesaTransaction>(), loadMpesa,
            writeMpesa};
}

} // namespace kitabora
