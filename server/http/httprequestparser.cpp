/*
 * Finds one complete request head in a connection's bytes and turns it into an HttpHead, or into a
 * status and message saying why it cannot. parseHead looks for the blank line that ends the head,
 * checks the block as a whole, then splits the request line and walks the headers, with small
 * helpers judging characters and values. No position is kept between calls: after NeedMore the
 * caller passes the same bytes again with more added. The head is meant to be read only after
 * Head, since a failure can leave it half filled.
 */
#include "server/http/httprequestparser.h"

namespace kitabora {

namespace {

// Plain ranges keep the locale out of the decision, and bytes above 127 fall through to false.
bool isToken(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isTokenText(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isToken(c))
            return false;
    return true;
}

// Optional whitespace around a header value.
QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// A Content-Length value: digits only, no sign, no list, no overflow.
std::optional<qint64> lengthOf(QByteArrayView text) {
    // Eighteen digits reach at most 999999999999999999, which fits a qint64, so the sum below
    // cannot overflow. Leading zeros count towards the eighteen.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool hasToken(QByteArrayView list, QByteArrayView token) {
    // The split list owns its parts and lives as long as the loop, so the views stay valid. Parts
    // are compared whole: "close, x" holds "close", while "closed" does not.
    for (const QByteArrayView part : list.toByteArray().split(',')) {
        if (trimmed(part).compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray HttpHead::header(QByteArrayView name) const {
    // The first match wins when a name was sent twice. An absent header and one with an empty
    // value both give an empty result.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpRequestParser::State HttpRequestParser::fail(int status, const char* message) {
    m_failure = {status, QByteArray(message)};
    return State::Failed;
}

HttpRequestParser::State HttpRequestParser::parseHead(const QByteArray& buffer) {
    // Blank lines before a request line are tolerated, as the standard asks.
    qsizetype start = 0;
    while (start + 1 < buffer.size() && buffer[start] == '\r' && buffer[start + 1] == '\n')
        start += 2;
    const qsizetype end = buffer.indexOf("\r\n\r\n", start);
    if (end < 0) {
        // The limit must hold before the end is seen too, or a head that never ends would let the
        // buffer grow.
        if (buffer.size() - start > m_maxHeadBytes)
            return fail(431, "The request head is too large");
        // A line ending in a bare LF can never complete a head: refuse it now.
        const qsizetype lf = buffer.indexOf('\n', start);
        // Testing for 0 first keeps the index from becoming -1.
        if (lf >= 0 && (lf == 0 || buffer[lf - 1] != '\r'))
            return fail(400, "Lines must end in CRLF");
        return State::NeedMore;
    }
    if (end - start > m_maxHeadBytes)
        return fail(431, "The request head is too large");

    m_head = HttpHead{};
    // A view into buffer, not a copy. It stops before the closing blank line, so the last header
    // line has no CRLF of its own.
    const QByteArrayView text(buffer.constData() + start, end - start);
    if (text.contains('\n') && text.count("\r\n") != text.count('\n'))
        return fail(400, "Lines must end in CRLF");
    if (text.contains('\0'))
        return fail(400, "The request head holds a NUL byte");

    qsizetype lineEnd = text.indexOf("\r\n");
    const QByteArrayView requestLine = lineEnd < 0 ? text : text.first(lineEnd);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the two bytes from 4.
    // Searching from both ends leaves any extra space inside the target, where it is refused.
    const qsizetype space1 = requestLine.indexOf(' ');
    const qsizetype space2 = requestLine.lastIndexOf(' ');
    if (space1 <= 0 || space2 <= space1)
        return fail(400, "Malformed request line");
    const QByteArrayView method = requestLine.first(space1);
    const QByteArrayView target = requestLine.sliced(space1 + 1, space2 - space1 - 1);
    const QByteArrayView version = requestLine.sliced(space2 + 1);
    if (!isTokenText(method) || target.isEmpty() || target.contains(' ') || target.front() != '/')
        return fail(400, "Malformed request line");
    if (version == "HTTP/1.1")
        m_head.minorVersion = 1;
    else if (version == "HTTP/1.0")
        m_head.minorVersion = 0;
    else
        return fail(505, "Only HTTP/1.0 and HTTP/1.1 are spoken here");
    m_head.method = method.toByteArray();
    m_head.target = target.toByteArray();

    std::optional<qint64> contentLength;
    bool chunked = false;
    QByteArrayView connection;
    while (lineEnd >= 0) {
        const qsizetype next = text.indexOf("\r\n", lineEnd + 2);
        const QByteArrayView line =
            text.sliced(lineEnd + 2, (next < 0 ? text.size() : next) - lineEnd - 2);
        lineEnd = next;
        const qsizetype colon = line.indexOf(':');
        // No folded lines, no space before the colon.
        if (colon <= 0 || !isTokenText(line.first(colon)))
            return fail(400, "Malformed header line");
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> length = lengthOf(value);
            // A repeated length is accepted only if it gives the same number.
            if (!length || (contentLength && *contentLength != *length))
                return fail(400, "Invalid Content-Length");
            contentLength = length;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // The value does not matter: any Transfer-Encoding sets this and ends in a refusal
            // below.
            chunked = true;
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            connection = value;
        }
        m_head.headers.append({name.toByteArray(), value.toByteArray()});
    }
    // Two framings at once is how requests are smuggled past proxies.
    if (chunked && contentLength)
        return fail(400, "Both Content-Length and Transfer-Encoding");
    if (chunked)
        return fail(411, "Send the body with a Content-Length");
    m_head.contentLength = contentLength.value_or(0);
    // HTTP/1.1 stays open unless told "close"; HTTP/1.0 closes unless told "keep-alive".
    m_head.keepAlive = m_head.minorVersion == 1 ? !hasToken(connection, "close")
                                                : hasToken(connection, "keep-alive");
    // Counted from the start of buffer, skipped blank lines included: a CRLF, then 14 bytes of
    // request line, gives end 16 and a head of 20 bytes.
    m_headBytes = end + 4;
    return State::Head;
}

} // namespace kitabora
