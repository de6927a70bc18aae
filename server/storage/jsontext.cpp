#include "server/storage/jsontext.h"

#include <QLocale>
#include <QString>
#include <array>
#include <cmath>

namespace kitabora {

namespace {

// Bytes that cannot stand as they are inside a JSON string, and bytes that
// start a multi-byte UTF-8 sequence (checked before they are copied).
constexpr std::array<bool, 256> specialBytes() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = true;
    table[size_t('"')] = true;
    table[size_t('\\')] = true;
    for (int c = 0x80; c < 0x100; ++c)
        table[size_t(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kSpecial = specialBytes();

// The length of the valid UTF-8 sequence starting at p (at most n bytes
// available), or 0 when it is not valid.
qsizetype validSequence(const unsigned char* p, qsizetype n) {
    const unsigned char b = p[0];
    qsizetype length = 0;
    unsigned int codePoint = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        codePoint = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        codePoint = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        codePoint = b & 0x07;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

JsonText::JsonText(qsizetype expectedBytes) {
    m_data.resize(qMax<qsizetype>(expectedBytes, 64));
    m_buffer = m_data.data();
    m_capacity = m_data.size();
}

QByteArray JsonText::take() {
    m_data.resize(m_size);
    QByteArray out = std::move(m_data);
    m_data = QByteArray();
    m_buffer = nullptr;
    m_capacity = 0;
    m_size = 0;
    return out;
}

void JsonText::grow(qsizetype n) {
    m_data.resize(qMax(m_size + n, m_capacity * 2));
    m_buffer = m_data.data();
    m_capacity = m_data.size();
}

void JsonText::string(QByteArrayView utf8) {
    const qsizetype start = m_size;
    raw('"');
    const char* data = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n) {
        // The plain run, copied at once.
        qsizetype run = i;
        while (run < n && !kSpecial[static_cast<unsigned char>(data[run])])
            ++run;
        if (run > i)
            append(data + i, run - i);
        i = run;
        if (i == n)
            break;
        const auto b = static_cast<unsigned char>(data[i]);
        if (b < 0x80) {
            escape(b);
            ++i;
            continue;
        }
        const qsizetype length =
            validSequence(reinterpret_cast<const unsigned char*>(data + i), n - i);
        if (length == 0) {
            // Text that is not UTF-8 reads as the service's own decoding of
            // it would: written again from the decoded text.
            m_size = start;
            string(QString::fromUtf8(utf8).toUtf8());
            return;
        }
        append(data + i, length);
        i += length;
    }
    raw('"');
}

void JsonText::escape(unsigned char b) {
    switch (b) {
    case '"':
        append("\\\"", 2);
        return;
    case '\\':
        append("\\\\", 2);
        return;
    case '\b':
        append("\\b", 2);
        return;
    case '\f':
        append("\\f", 2);
        return;
    case '\n':
        append("\\n", 2);
        return;
    case '\r':
        append("\\r", 2);
        return;
    case '\t':
        append("\\t", 2);
        return;
    default:
        break;
    }
    static constexpr char hex[] = "0123456789abcdef";
    const char escaped[6] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0xF]};
    append(escaped, 6);
}

void JsonText::integer(qint64 value) {
    char digits[24];
    int at = sizeof(digits);
    // Negated as unsigned, so the smallest qint64 has a magnitude too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--at] = '-';
    append(digits + at, qsizetype(sizeof(digits)) - at);
}

void JsonText::number(double value) {
    if (!std::isfinite(value)) {
        null();
        return;
    }
    // Whole numbers a double holds exactly go out as integers (-0 as 0).
    constexpr double exact = 9007199254740992.0; // 2^53
    if (std::fabs(value) <= exact && value == std::trunc(value)) {
        integer(qint64(value));
        return;
    }
    raw(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace kitabora
