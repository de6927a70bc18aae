#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

namespace kitabora {

// What a request's head says: request line and headers.
struct HttpHead {
    QByteArray method;
    QByteArray target;    // path and query as sent
    int minorVersion = 1; // HTTP/1.x
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 contentLength = 0;
    bool keepAlive = true;

    QByteArray header(QByteArrayView name) const;
};

// Reads HTTP/1.1 requests from the bytes of one connection, strictly: every
// line ends in CRLF, a body is framed by one valid Content-Length (chunked
// bodies are refused), and a head has a size limit. Only the head is
// parsed here; the connection decides, from the head, whether to read the
// body at all.
class HttpRequestParser {
public:
    enum class State { NeedMore, Head, Failed };

    struct Failure {
        int status = 400;
        QByteArray message;
    };

    explicit HttpRequestParser(qsizetype maxHeadBytes = 64 * 1024)
        : m_maxHeadBytes(maxHeadBytes) {}

    // Looks for a complete head at the start of buffer. On Head, head() is
    // filled and headBytes() says how many bytes it took.
    State parseHead(const QByteArray& buffer);
    const HttpHead& head() const { return m_head; }
    qsizetype headBytes() const { return m_headBytes; }
    const Failure& failure() const { return m_failure; }

private:
    State fail(int status, const char* message);

    qsizetype m_maxHeadBytes;
    HttpHead m_head;
    qsizetype m_headBytes = 0;
    Failure m_failure;
};

} // namespace kitabora
