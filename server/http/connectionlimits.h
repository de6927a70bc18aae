#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

namespace kitabora {

// Counts the open connections, in total and per client address, so that a
// new one beyond either cap is refused at once. Shared by the accepting
// thread (admit) and the request threads (release).
class ConnectionLimits {
public:
    enum class Verdict { Admitted, TooManyInTotal, TooManyFromClient };

    ConnectionLimits(int total, int perClient)
        : m_total(total)
        , m_perClient(perClient) {}

    // client: the peer's address in any stable form (see HttpServer).
    Verdict admit(const QByteArray& client);
    void release(const QByteArray& client);
    int open() const;
    // Waits until every connection has closed or the deadline has passed;
    // true when none is left.
    bool waitForNone(QDeadlineTimer deadline);

private:
    const int m_total;
    const int m_perClient;
    mutable QMutex m_mutex;
    QWaitCondition m_allClosed;
    QHash<QByteArray, int> m_byClient;
    int m_open = 0;
};

} // namespace kitabora
