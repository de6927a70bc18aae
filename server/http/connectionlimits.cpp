#include "server/http/connectionlimits.h"

namespace kitabora {

ConnectionLimits::Verdict ConnectionLimits::admit(const QByteArray& client) {
    const QMutexLocker lock(&m_mutex);
    if (m_open >= m_total)
        return Verdict::TooManyInTotal;
    int& fromClient = m_byClient[client];
    if (fromClient >= m_perClient)
        return Verdict::TooManyFromClient;
    ++fromClient;
    ++m_open;
    return Verdict::Admitted;
}

void ConnectionLimits::release(const QByteArray& client) {
    const QMutexLocker lock(&m_mutex);
    const auto it = m_byClient.find(client);
    if (it == m_byClient.end())
        return;
    // Addresses that have gone leave no entry behind: the table stays as
    // small as the set of clients connected now.
    if (--it.value() <= 0)
        m_byClient.erase(it);
    if (--m_open == 0)
        m_allClosed.wakeAll();
}

int ConnectionLimits::open() const {
    const QMutexLocker lock(&m_mutex);
    return m_open;
}

bool ConnectionLimits::waitForNone(QDeadlineTimer deadline) {
    QMutexLocker lock(&m_mutex);
    while (m_open > 0) {
        if (!m_allClosed.wait(&m_mutex, deadline))
            break;
    }
    return m_open == 0;
}

} // namespace kitabora
