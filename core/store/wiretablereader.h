#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <memory>
#include <optional>

namespace kitabora {

namespace detail {
struct ParsedRow;
struct TextPool;
} // namespace detail

// Reads the cells of rows, one row after another, with the readings of
// textOrEmpty, numberOr0, optionalText and boolOrFalse on the cell's value:
// the raw rows of a bootstrap (by wire column) and its typed records (by
// client key).
//
// A bootstrap's rows are parsed a run at a time and read in place: a row is
// the list of its cells, and since the rows of one table carry the same
// columns in the same order, the reader looks first where the next column
// stood in the last row. Short texts (dates, classes, statuses, the ids a
// row refers to) repeat across thousands of rows; they are made once per
// load and shared.
class WireTableReader {
public:
    WireTableReader();
    ~WireTableReader();
    WireTableReader(const WireTableReader&) = delete;
    WireTableReader& operator=(const WireTableReader&) = delete;

    // A row given as a parsed object (tests, single records).
    void setRow(const QJsonObject& row);

    QString text(QLatin1StringView column);
    double number(QLatin1StringView column);
    std::optional<QString> optionalText(QLatin1StringView column);
    bool flag(QLatin1StringView column);
    // Whether the row carries the column at all (null counts as carried).
    bool has(QLatin1StringView column);
    // The cell as Qt's JSON value (lists and nested records); Undefined
    // when the row has no such column.
    QJsonValue value(QLatin1StringView column);

private:
    friend class BootstrapLoad;
    friend struct detail::ParsedRow;

    std::unique_ptr<detail::ParsedRow> m_row;
};

} // namespace kitabora
