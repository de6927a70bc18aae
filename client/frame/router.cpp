#include "client/frame/router.h"

namespace kitabora {

Router::Router(QObject* parent)
    : QObject(parent) {}

void Router::navigate(const QString& path) {
    const QString before = this->path();
    // A new visit drops the entries one could have gone forward to.
    while (m_entries.size() > m_index + 1)
        m_entries.removeLast();
    m_entries.append(path);
    ++m_index;
    settle(before);
}

void Router::redirect(const QString& path) {
    const QString before = this->path();
    m_entries[m_index] = path;
    settle(before);
}

void Router::back() {
    if (!canGoBack())
        return;
    const QString before = path();
    --m_index;
    settle(before);
}

void Router::forward() {
    if (!canGoForward())
        return;
    const QString before = path();
    ++m_index;
    settle(before);
}

void Router::setGuard(Guard guard) {
    m_guard = std::move(guard);
}

void Router::recheck() {
    settle(path());
}

void Router::settle(const QString& before) {
    // A guard's target is itself checked; the bound stops a guard that
    // keeps refusing its own answers from looping for ever.
    for (int hops = 0; m_guard && hops < 4; ++hops) {
        const std::optional<QString> target = m_guard(path());
        if (!target || *target == path())
            break;
        m_entries[m_index] = *target;
    }
    if (path() != before)
        Q_EMIT pathChanged(path());
}

} // namespace kitabora
