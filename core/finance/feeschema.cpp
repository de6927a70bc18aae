/*
 * Describes how fee items, fee structures and invoices map to tables and JSON, and builds their
 * bootstrap steps. Invoices load as one plain table. Fee structures need a custom step, since
 * their items sit in a child table and their class is stored as an id: loading joins both in, and
 * writing splits them out again.
 */
#include "core/finance/fees.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<FeeItem>& describe(Tag<FeeItem>) {
    using R = FeeItem;
    // The two columns without a JSON key or member exist only in table rows. fee_structure_id
    // links an item to its parent and is consumed by the grouping in feeStructuresStep, so FeeItem
    // itself does not know its structure.
    static constexpr Column<R> columns[] = {
        {"fee_structure_id", "", Text},
        {"name", "name", Text, &R::name},
        {"amount_kes", "amount", Money, &R::amount},
        {"applies_to", "appliesTo", OptionalText, &R::appliesTo},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "fee_items"_L1, .columns = columns};
    return description;
}

// The class travels as an id and is shown by name; the items come from fee_items.
const RecordDescription<FeeStructure>& describe(Tag<FeeStructure>) {
    using R = FeeStructure;
    // class_id has no member, and className and items have no table column. The step below bridges
    // that gap in both directions.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"class_id", "", Text},
        {"", "className", Text, &R::className},
        {"term_number", "term", Integer, &R::term},
        {"year", "year", Integer, &R::year},
        {"", "items", Json, json<&R::items>()},
    };
    static constexpr RecordDescription<R> description{.table = "fee_structures"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Invoice>& describe(Tag<Invoice>) {
    using R = Invoice;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"invoice_no", "invoiceNo", Text, &R::invoiceNo},
        {"student_id", "studentId", Text, &R::studentId},
        {"student_name", "studentName", Text, &R::studentName},
        {"class_name", "className", Text, &R::className},
        {"term_number", "term", Integer, &R::term},
        {"year", "year", Integer, &R::year},
        {"amount_kes", "amount", Money, &R::amount},
        {"paid_kes", "paid", Money, &R::paid},
        {"status", "status", Text, &R::status},
        {"due_date", "dueDate", Text, &R::dueDate},
    };
    static constexpr RecordDescription<R> description{.table = "invoices"_L1, .columns = columns};
    return description;
}

// Items are grouped under their structure in payload order.
BootstrapStep feeStructuresStep() {
    // Both tables are named because this one step handles parent and child rows together.
    return {tablesOf<FeeItem, FeeStructure>(),
            [](BootstrapLoad& in) {
                QHash<QString, QList<FeeItem>> items;
                const auto item = [](WireTableReader& row) { return readRow<FeeItem>(row); };
                // Grouping has to come first, since the structures pick up their items from this
                // hash. If it fails, the step stops before the replace call for the structures.
                if (!in.group<FeeItem>("fee_structure_id"_L1, item, items))
                    return false;
                const BootstrapLookups& look = in.lookups();
                return in.replace(in.stores().fees.structures,
                                  [&](FeeStructure& f, WireTableReader& row) {
                                      f.className = look.classNames.value(row.text("class_id"_L1));
                                      // f.id is the lookup key, so it must already be filled from
                                      // the row at this point. A structure without item rows gets
                                      // an empty list.
                                      f.items = items.value(f.id);
                                  });
            },
            [](BootstrapWrite& out) {
                out.rowsWithChildren(
                    out.stores().fees.structures, &FeeStructure::items, "fee_structure_id"_L1,
                    [&](const FeeStructure& f, QJsonObject& row) {
                        // Reverses the lookup made on loading: the struct keeps only the class
                        // name, so the id has to be found again for the row.
                        row.insert(u"class_id"_s, out.classIds().value(f.className));
                    });
            }};
}

BootstrapStep invoicesStep() {
    return tableStep<&Stores::fees, &FeeStore::invoices>();
}

} // namespace kitabora
