#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kitabora {

struct Stores;
class WireTableReader;

// One table of the bootstrap's `raw` member with its columns in wire order.
struct RawTableColumns {
    QString table;
    QStringList columns;
};

// The wire tables in loading order. Tables that hang off a parent row also
// carry school_id, so a server can select every table of one school alike.
QList<RawTableColumns> rawTableColumns();
// Names of the members of the bootstrap's `typed` member, in loading order.
QStringList typedCollectionNames();

// The bootstrap answer {typed, raw} for one school, built from the stores:
// the inverse of applyBootstrap, with every collection and table present.
QJsonObject bootstrapPayload(const Stores& stores, const QString& schoolId);

// One record <-> one wire row (snake_case columns, money in *_kes) for the
// tables whose rows map field by field. Columns filled from lookups or from
// other tables are left to the loader and to bootstrapPayload.
template <typename Record> Record fromWireRow(const QJsonObject& row);
// The same for the current row of a reader going through a whole table.
template <typename Record> Record fromWireRow(WireTableReader& row);
template <typename Record> QJsonObject toWireRow(const Record& record);

} // namespace kitabora
