#pragma once

#include "server/storage/database.h"
#include "server/storage/jsontext.h"
#include "server/storage/tablerows.h"

#include <optional>

namespace kitabora {

// Reads written as JSON text straight from the rows: the same values
// readMember gives, without building them as QJsonObjects first. On SQLite
// the rows come through its own interface and statements prepared once per
// connection; other databases go through Qt SQL.

// One member in its wire shape: an array, or for a per-school collection an
// object keyed by school id. False (error set) on a storage failure.
bool writeMember(JsonText& out, const Database& database, const TableSpec& table,
                 const QString& ownerSchoolId, const std::optional<RowFilter>& filter,
                 QString* error);

// The first record of the member as a JSON object's text (for a per-school
// collection, the entry of the school the filter names); empty when there
// is none.
std::optional<QByteArray> firstRecordText(const Database& database, const TableSpec& table,
                                          const QString& ownerSchoolId, const RowFilter& filter,
                                          QString* error);

// Runs statements on SQLite inside one read, so that every table of an
// answer comes from the same moment; nothing elsewhere.
class ReadSnapshot {
public:
    explicit ReadSnapshot(const Database& database);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    const Database& m_database;
    bool m_open = false;
};

} // namespace kitabora
