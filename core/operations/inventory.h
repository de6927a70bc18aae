/*
 * Holds assets, stock and procurement orders as plain value records, with the descriptions and
 * bootstrap steps that tie them to their tables. The steps are bound to the lists of
 * InventoryStore, and a description is picked by the Tag type passed to describe.
 */
#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>

namespace kitabora {

// Enough to declare functions that return the type; code that calls them needs its full
// definition.
struct BootstrapStep;

struct Asset {
    QString id;
    QString schoolId;
    QString tag;
    QString name;
    QString category;
    QString location;
    QString condition; // "good", "fair", "needs-repair" or "written-off"
    double value = 0;  // shillings
    QString purchaseDate;

    // Compares member by member, the double exactly, so a new field joins the comparison by
    // itself.
    friend bool operator==(const Asset&, const Asset&) = default;
};

struct StockItem {
    QString id;
    QString schoolId;
    QString name;
    QString category;
    QString unit;
    // A double, so a part unit such as 2.5 fits.
    double quantity = 0;
    double reorderLevel = 0; // at or below it the item must be reordered

    friend bool operator==(const StockItem&, const StockItem&) = default;
};

struct ProcurementOrder {
    QString id;
    QString schoolId;
    QString orderNo;
    QString supplier;
    QString description;
    double amount = 0;
    QString date;
    QString status; // "pending-approval", "ordered" or "delivered"

    friend bool operator==(const ProcurementOrder&, const ProcurementOrder&) = default;
};

// Each record carries its schoolId, so one list can hold several schools.
struct InventoryStore {
    QList<Asset> assets;
    QList<StockItem> stockItems;
    QList<ProcurementOrder> orders;
};

const RecordDescription<Asset>& describe(Tag<Asset>);
const RecordDescription<StockItem>& describe(Tag<StockItem>);
const RecordDescription<ProcurementOrder>& describe(Tag<ProcurementOrder>);

// Bootstrap step 23.
BootstrapStep assetsStep();
BootstrapStep stockItemsStep();
BootstrapStep procurementOrdersStep();

} // namespace kitabora
