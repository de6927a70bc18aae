#pragma once

// The parsed document behind WireTableReader and BootstrapLoad: internal to
// core/store, so that only the files that read the document see the parser.

#include "core/store/wiretablereader.h"

#include <QByteArrayView>
#include <QHash>
#include <simdjson.h>
#include <string_view>
#include <vector>

namespace kitabora::detail {

// Texts made once per load: repeated short texts share one QString.
struct TextPool {
    QHash<QByteArrayView, QString> texts;

    QString text(std::string_view utf8);
};

// A JSON value of the document as Qt's JSON value.
QJsonValue toQtValue(simdjson::dom::element value, TextPool* pool);

struct ParsedRow {
    struct Cell {
        std::string_view key;
        simdjson::dom::element value;
    };
    // Where a column was last found. The rows of a table have one layout
    // and are read column by column in the same order, so the place after
    // the last one used is nearly always the one asked for; callers pass
    // the same literal for a column, and its address settles the match.
    struct Place {
        const char* column;
        std::size_t index;
    };
    std::vector<Cell> cells;
    std::vector<Place> places;
    std::size_t nextPlace = 0;
    TextPool* pool = nullptr;
    // A row given as an object is parsed into a document of its own.
    std::unique_ptr<simdjson::dom::parser> ownParser;
    std::unique_ptr<TextPool> ownPool;

    void load(simdjson::dom::object row);
    // The column's cell, or nullptr when the row has none.
    const simdjson::dom::element* find(QLatin1StringView column);
};

} // namespace kitabora::detail
