/*
 * Reads single cells out of a JSON row parsed by simdjson and hands them out as Qt values. A row
 * is loaded as a list of cells pointing into the parser's memory; each reading finds its cell
 * through a remembered position and converts it, short texts going through a pool that shares
 * equal strings. Load a row before reading, and drop its cells before the parser runs again.
 */
#include "core/store/wiretablereader.h"

#include "core/store/parsedrow.h"
#include "core/util/hash.h"
#include "core/util/wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstring>

namespace kitabora {

namespace detail {

namespace {

// Longer texts (names, descriptions) rarely repeat: sharing them would cost
// a hash of every one and save little.
constexpr std::size_t kSharedTextLength = 32;
// Must stay at least kSharedTextLength, or a pooled text could overrun a fresh block.
constexpr std::size_t kPoolBlockBytes = 64 * 1024;

} // namespace

// Hashes the bytes, not their address, so a key viewing the caller's buffer finds equal text
// stored in a block.
std::size_t qHash(const TextPool::Key& key, std::size_t seed) noexcept {
    return quickHash(key.bytes.data(), std::size_t(key.bytes.size()), seed);
}

// Texts of up to 32 bytes are looked up and shared; one of 33 is built afresh and leaves *kept
// untouched, so the caller must start with a null view.
QString TextPool::text(std::string_view utf8, QByteArrayView* kept) {
    if (utf8.size() > kSharedTextLength)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    auto it = m_texts.constFind(Key{QByteArrayView(utf8.data(), qsizetype(utf8.size()))});
    if (it == m_texts.cend()) {
        // A text is not split across blocks: with 65530 bytes used, 10 more would make 65540, over
        // 65536, so a new block starts and the last 6 bytes stay unused. Older blocks stay put, as
        // stored keys view them.
        if (m_blocks.empty() || m_used + utf8.size() > kPoolBlockBytes) {
            m_blocks.push_back(std::make_unique<char[]>(kPoolBlockBytes));
            m_used = 0;
        }
        char* key = m_blocks.back().get() + m_used;
        // The key needs its own copy, since the caller's bytes may go with the next parse.
        std::memcpy(key, utf8.data(), utf8.size());
        m_used += utf8.size();
        const QByteArrayView bytes(key, qsizetype(utf8.size()));
        it = m_texts.insert(Key{bytes}, QString::fromUtf8(bytes));
    }
    if (kept)
        *kept = it.key().bytes;
    return *it;
}

// Strings already handed out survive, as QString counts its references; byte views given through
// kept do not.
void TextPool::clear() {
    m_texts.clear();
    m_blocks.clear();
    m_used = 0;
}

// Converts nested arrays and objects by recursion. The pool may be null, in which case each text
// is built separately.
QJsonValue toQtValue(simdjson::dom::element value, TextPool* pool) {
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::ARRAY: {
        QJsonArray array;
        for (simdjson::dom::element item : simdjson::dom::array(value))
            array.append(toQtValue(item, pool));
        return array;
    }
    case element_type::OBJECT: {
        QJsonObject object;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value))
            object.insert(pool ? pool->text(field.key)
                               : QString::fromUtf8(field.key.data(), qsizetype(field.key.size())),
                          toQtValue(field.value, pool));
        return object;
    }
    case element_type::INT64:
        return QJsonValue(qint64(int64_t(value)));
    // simdjson reports this type for integers too large for int64, so qint64 cannot hold them. The
    // double may round: 18446744073709551615 becomes 18446744073709551616.
    case element_type::UINT64:
        return QJsonValue(double(uint64_t(value)));
    case element_type::DOUBLE:
        return QJsonValue(double(value));
    case element_type::STRING: {
        const std::string_view text(value);
        return pool ? pool->text(text) : QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case element_type::BOOL:
        return QJsonValue(bool(value));
    case element_type::NULL_VALUE:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

void ParsedRow::load(simdjson::dom::object row) {
    cells.clear();
    for (const simdjson::dom::key_value_pair field : row)
        cells.push_back({field.key, field.value});
}

QString ParsedRow::text(std::string_view utf8, QLatin1StringView column, Place* place) {
    // A row's own id never repeats: pooling it would only cost.
    if (!pool || column == QLatin1StringView("id"))
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    // A column that repeats the previous row's text is answered by one byte comparison, without
    // hashing.
    if (place && !place->lastBytes.isNull() && place->lastBytes == bytes)
        return place->last;
    QByteArrayView kept;
    QString shared = pool->text(utf8, &kept);
    if (place && !kept.isNull()) {
        place->lastBytes = kept;
        place->last = shared;
    }
    return shared;
}

// Returns null when the row lacks the column. *found may still be set then, so check the cell
// first.
const simdjson::dom::element* ParsedRow::find(QLatin1StringView column, Place** found) {
    const auto length = std::size_t(column.size());
    const auto matches = [&](std::size_t i) {
        const std::string_view key = cells[i].key;
        return key.size() == length && std::memcmp(key.data(), column.data(), length) == 0;
    };
    const std::size_t placeCount = places.size();
    Place* place = nullptr;
    // Starts after the last place found and wraps round: with 3 places and nextPlace at 2 it tries
    // 2, 0, 1.
    for (std::size_t step = 0, i = nextPlace; step < placeCount;
         ++step, i = i + 1 < placeCount ? i + 1 : 0) {
        // Comparing addresses is quick and serves as a hint: matches() still checks the name
        // before a cell is returned.
        if (places[i].column == column.data()) {
            place = &places[i];
            nextPlace = i + 1 < placeCount ? i + 1 : 0;
            break;
        }
    }
    if (found)
        *found = place;
    if (place && place->index < cells.size() && matches(place->index))
        return &cells[place->index].value;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!matches(i))
            continue;
        // If a column moves from index 3 to 5, the check above fails, this scan finds 5, and the
        // next row tries 5 first.
        if (place) {
            place->index = i;
        } else if (places.size() < 64) {
            // Past 64 places a column is still found by scanning, just not remembered.
            places.push_back({column.data(), i, {}, {}});
            nextPlace = 0;
            if (found)
                *found = &places.back();
        }
        return &cells[i].value;
    }
    return nullptr;
}

} // namespace detail

using simdjson::dom::element_type;

WireTableReader::WireTableReader()
    : m_row(std::make_unique<detail::ParsedRow>()) {}

// Defined here because unique_ptr needs the full ParsedRow type to delete it, and the header only
// declares it.
WireTableReader::~WireTableReader() = default;

void WireTableReader::setRow(const QJsonObject& row) {
    if (!m_row->ownParser) {
        m_row->ownParser = std::make_unique<simdjson::dom::parser>();
        m_row->ownPool = std::make_unique<detail::TextPool>();
    }
    // The remembered texts lived in the pool being emptied.
    m_row->ownPool->clear();
    m_row->places.clear();
    m_row->nextPlace = 0;
    m_row->pool = m_row->ownPool.get();
    // This text may end with the call: the parser keeps strings in its own buffer, where the cells
    // point.
    const QByteArray text = QJsonDocument(row).toJson(QJsonDocument::Compact);
    simdjson::dom::object object;
    // On failure the old cells must go, since they point into the document just overwritten; the
    // row then reads as empty.
    if (m_row->ownParser->parse(text.constData(), size_t(text.size())).get(object) !=
        simdjson::SUCCESS)
        m_row->cells.clear();
    else
        m_row->load(object);
}

// Strings and numbers, nearly every cell, are read in place; anything else
// goes through the general readers so the two can never disagree.

QString WireTableReader::text(QLatin1StringView column) {
    detail::ParsedRow::Place* place = nullptr;
    const simdjson::dom::element* cell = m_row->find(column, &place);
    if (!cell)
        return QString();
    if (cell->type() == element_type::STRING)
        return m_row->text(std::string_view(*cell), column, place);
    return textOrEmpty(detail::toQtValue(*cell, m_row->pool));
}

double WireTableReader::number(QLatin1StringView column) {
    const simdjson::dom::element* cell = m_row->find(column);
    if (!cell)
        return 0.0;
    switch (cell->type()) {
    case element_type::INT64:
        // Whole numbers beyond 2^53 can round: 9007199254740993 reads as 9007199254740992.
        return double(int64_t(*cell));
    case element_type::UINT64:
        return double(uint64_t(*cell));
    case element_type::DOUBLE:
        return double(*cell);
    default:
        break;
    }
    return numberOr0(detail::toQtValue(*cell, m_row->pool));
}

// Built on text(), so a missing column and an empty string both give nullopt.
std::optional<QString> WireTableReader::optionalText(QLatin1StringView column) {
    QString value = text(column);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool WireTableReader::flag(QLatin1StringView column) {
    const simdjson::dom::element* cell = m_row->find(column);
    if (!cell)
        return false;
    if (cell->type() == element_type::BOOL)
        return bool(*cell);
    return boolOrFalse(detail::toQtValue(*cell, m_row->pool));
}

bool WireTableReader::has(QLatin1StringView column) {
    return m_row->find(column) != nullptr;
}

// Undefined means no such column, while a cell holding null gives Null, so callers can tell them
// apart.
QJsonValue WireTableReader::value(QLatin1StringView column) {
    const simdjson::dom::element* cell = m_row->find(column);
    if (!cell)
        return QJsonValue(QJsonValue::Undefined);
    return detail::toQtValue(*cell, m_row->pool);
}

} // namespace kitabora
