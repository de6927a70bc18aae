#pragma once

// The parsed document behind WireTableReader and BootstrapLoad: internal to
// core/store, so that only the files that read the document see the parser.

#include "core/store/wiretablereader.h"

#include <QByteArrayView>
#include <QHash>
#include <memory>
#include <simdjson.h>
#include <string_view>
#include <vector>

namespace kitabora::detail {

// Texts made once per load: repeated short texts share one QString. The
// pool keeps its own copy of each key, as the parsed rows it came from are
// overwritten batch by batch.
struct TextPool {
    // `kept`, when given, is where the pool keeps the text's bytes; null for
    // a text too long to share.
    QString text(std::string_view utf8, QByteArrayView* kept = nullptr);
    void clear();

    // A pooled text's bytes, hashed by a short multiply-and-fold: the texts
    // are at most a few words long and Qt's general byte hash was a fifth
    // of a load's time.
    struct Key {
        QByteArrayView bytes;
        friend bool operator==(const Key& a, const Key& b) { return a.bytes == b.bytes; }
        friend std::size_t qHash(const Key& key, std::size_t seed) noexcept;
    };

private:
    QHash<Key, QString> m_texts; // keys point into m_blocks
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0; // of the last block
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
    // It also keeps the column's last shared text: the rows of a table come
    // sorted, so dates, classes and statuses mostly repeat the row before.
    struct Place {
        const char* column;
        std::size_t index;
        QByteArrayView lastBytes; // in the pool
        QString last;
    };
    std::vector<Cell> cells;
    std::vector<Place> places;
    std::size_t nextPlace = 0;
    TextPool* pool = nullptr;
    // A row given as an object is parsed into a document of its own.
    std::unique_ptr<simdjson::dom::parser> ownParser;
    std::unique_ptr<TextPool> ownPool;

    void load(simdjson::dom::object row);
    // The column's cell, or nullptr when the row has none; `place` gets
    // where the column is remembered, when it is.
    const simdjson::dom::element* find(QLatin1StringView column, Place** place = nullptr);
    // A string cell's text, shared through the pool where that pays.
    QString text(std::string_view utf8, QLatin1StringView column, Place* place);
};

} // namespace kitabora::detail
