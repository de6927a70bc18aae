#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

namespace kitabora {

// JSON text written straight into one growing buffer: the answers the
// service builds from its tables. Its output is the compact form the
// service has always sent (the text QJsonDocument writes for the same
// values), so an answer reads the same whichever way it was made.
class JsonText {
public:
    explicit JsonText(qsizetype expectedBytes = 4096);

    // The text written so far; the writer is empty afterwards.
    QByteArray take();
    qsizetype size() const { return m_size; }

    void raw(QByteArrayView text) { append(text.data(), text.size()); }
    void raw(char c) {
        reserve(1);
        m_buffer[m_size++] = c;
    }
    // A JSON string of UTF-8 text: quotes, backslashes and control
    // characters escaped; invalid UTF-8 becomes U+FFFD per bad byte, as a
    // decode to QString and back would give.
    void string(QByteArrayView utf8);
    void integer(qint64 value);
    // Whole numbers up to 2^53 as integers, others in shortest form, and
    // non-finite values as null.
    void number(double value);
    void boolean(bool value) { raw(value ? QByteArrayView("true") : QByteArrayView("false")); }
    void null() { raw(QByteArrayView("null")); }

    // Room for at least n more bytes.
    void reserve(qsizetype n) {
        if (m_size + n > m_capacity)
            grow(n);
    }

private:
    void append(const char* data, qsizetype n) {
        reserve(n);
        std::memcpy(m_buffer + m_size, data, size_t(n));
        m_size += n;
    }
    void grow(qsizetype n);
    void escape(unsigned char asciiByte);

    QByteArray m_data;
    char* m_buffer = nullptr; // m_data's bytes, detached once
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
};

} // namespace kitabora
