#pragma once

// Plain blocking loopback HTTP for the service benchmarks: a client that
// sends GETs on one kept-alive connection, and the minimal responder, the
// floor every service figure is compared with: it answers every request on
// its connection with the same prepared bytes, doing nothing else.

#include <QByteArray>
#include <QStringBuilder>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kitabora::bench {

inline void noDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// One kept-alive connection; get() returns the body size, or -1.
class LoopbackClient {
public:
    explicit LoopbackClient(quint16 port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
        noDelay(m_fd);
        m_buffer.reserve(1 << 16);
    }
    ~LoopbackClient() {
        if (m_fd >= 0)
            close(m_fd);
    }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return m_fd >= 0; }

    qint64 get(const QByteArray& path, const QByteArray& user) {
        return exchange(QByteArray("GET ") + path +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Kitabora-User: " + user + "\r\n\r\n");
    }

    // A POST of a JSON body; extraHead is more header lines, each ending in CRLF.
    qint64 post(const QByteArray& path, const QByteArray& user, const QByteArray& body,
                const QByteArray& extraHead = {}) {
        return exchange(QByteArray("POST ") + path +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Kitabora-User: " + user +
                        "\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n" + extraHead + "\r\n" + body);
    }

    // The body of the last answer that was a 200, when it was small.
    QByteArray lastBody() const { return m_last; }

private:
    qint64 exchange(const QByteArray& request) {
        if (send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            return -1;
        qsizetype headEnd = -1;
        qint64 length = -1;
        while (true) {
            if (headEnd < 0) {
                headEnd = m_buffer.indexOf("\r\n\r\n");
                if (headEnd >= 0) {
                    if (!m_buffer.startsWith("HTTP/1.1 200"))
                        return -1;
                    const QByteArray head = m_buffer.first(headEnd).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    if (at < 0)
                        return -1;
                    const qsizetype end = head.indexOf("\r\n", at);
                    length = head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
                }
            }
            if (headEnd >= 0 && m_buffer.size() >= headEnd + 4 + length) {
                // Only small answers are kept: copying a large one would be timed too.
                m_last = length <= 65536 ? m_buffer.mid(headEnd + 4, length) : QByteArray();
                m_buffer.remove(0, headEnd + 4 + length);
                return length;
            }
            char chunk[1 << 16];
            const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return -1;
            m_buffer.append(chunk, n);
        }
    }

    int m_fd = -1;
    QByteArray m_buffer;
    QByteArray m_last;
};

// Answers each request (a head ending in a blank line; no bodies) on every
// connection with `answer`, one thread per connection.
class MinimalResponder {
public:
    explicit MinimalResponder(const QByteArray& body) {
        m_answer =
            QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ") +
            QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 64);
        socklen_t size = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~MinimalResponder() {
        m_stopping = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_acceptor.join();
        for (const int fd : m_connections)
            shutdown(fd, SHUT_RDWR);
        for (std::thread& t : m_threads)
            t.join();
    }
    quint16 port() const { return m_port; }

private:
    void acceptLoop() {
        while (!m_stopping) {
            const int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            noDelay(fd);
            m_connections.push_back(fd);
            m_threads.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        QByteArray pending;
        char chunk[4096];
        while (true) {
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            pending.append(chunk, n);
            qsizetype end;
            while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
                pending.remove(0, end + 4);
                qsizetype sent = 0;
                while (sent < m_answer.size()) {
                    const ssize_t w = send(fd, m_answer.constData() + sent,
                                           size_t(m_answer.size() - sent), MSG_NOSIGNAL);
                    if (w <= 0)
                        break;
                    sent += w;
                }
            }
        }
        close(fd);
    }

    QByteArray m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_acceptor;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
};

} // namespace kitabora::bench
