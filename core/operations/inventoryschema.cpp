/*
 * Maps the three inventory records to their tables and makes the bootstrap step for each list. A
 * column row gives the table's name for the value, the record's JSON key, the value type and the
 * member that holds it. The steps reach the matching list through two member pointers, one from
 * Stores to the inventory store and one from there to the list.
 */
#include "core/operations/inventory.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// The Tag argument is unnamed because only its type matters: it selects the overload.
const RecordDescription<Asset>& describe(Tag<Asset>) {
    using R = Asset;
    // The first two names are not interchangeable: the table says value_kes while the JSON key is
    // value, the one toJson writes.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"tag", "tag", Text, &R::tag},
        {"name", "name", Text, &R::name},
        {"category", "category", Text, &R::category},
        {"location", "location", Text, &R::location},
        {"condition", "condition", Text, &R::condition},
        {"value_kes", "value", Money, &R::value},
        {"purchase_date", "purchaseDate", Text, &R::purchaseDate},
    };
    // Static storage keeps the returned reference valid after the call, and constexpr builds the
    // description at compile time, so no start-up order matters.
    static constexpr RecordDescription<R> description{.table = "assets"_L1, .columns = columns};
    return description;
}

const RecordDescription<StockItem>& describe(Tag<StockItem>) {
    using R = StockItem;
    // Quantity and reorder level are Number; Money is kept for the shilling columns.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"category", "category", Text, &R::category},
        {"unit", "unit", Text, &R::unit},
        {"quantity", "quantity", Number, &R::quantity},
        {"reorder_level", "reorderLevel", Number, &R::reorderLevel},
    };
    static constexpr RecordDescription<R> description{.table = "stock_items"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<ProcurementOrder>& describe(Tag<ProcurementOrder>) {
    using R = ProcurementOrder;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"order_no", "orderNo", Text, &R::orderNo},
        {"supplier", "supplier", Text, &R::supplier},
        {"description", "description", Text, &R::description},
        {"amount_kes", "amount", Money, &R::amount},
        {"date", "date", Text, &R::date},
        {"status", "status", Text, &R::status},
    };
    static constexpr RecordDescription<R> description{.table = "procurement_orders"_L1,
                                                      .columns = columns};
    return description;
}

BootstrapStep assetsStep() {
    return tableStep<&Stores::inventory, &InventoryStore::assets>();
}

BootstrapStep stockItemsStep() {
    return tableStep<&Stores::inventory, &InventoryStore::stockItems>();
}

BootstrapStep procurementOrdersStep() {
    return tableStep<&Stores::inventory, &InventoryStore::orders>();
}

} // namespace kitabora
