/*
 * Tracks failed sign-ins by account and works out how long each must wait. The caller asks
 * waitBeforeAttempt first, then reports the outcome; the mutex guards the shared table throughout.
 */
#include "server/auth/signinlimiter.h"

#include <QMutexLocker>

namespace kitabora {

namespace {

constexpr qint64 kWindowSeconds = 60;
constexpr qint64 kFirstLockSeconds = 30;
constexpr qint64 kLongestLockSeconds = 15 * 60;
constexpr qint64 kQuietSeconds = 15 * 60;
// Guessing at many names must not grow the table without end.
constexpr qsizetype kAccountsBeforePruning = 10000;

} // namespace

qint64 SignInLimiter::waitBeforeAttempt(const QString& userId, const QDateTime& now) {
    QMutexLocker lock(&m_mutex);
    const auto found = m_accounts.constFind(userId);
    if (found == m_accounts.constEnd() || !found->lockedUntil.isValid())
        return 0;
    return qMax<qint64>(0, now.secsTo(found->lockedUntil));
}

void SignInLimiter::recordFailure(const QString& userId, const QDateTime& now) {
    QMutexLocker lock(&m_mutex);
    if (m_accounts.size() >= kAccountsBeforePruning)
        forgetQuietAccounts(now);
    Account& account = m_accounts[userId];
    if (account.lastFailure.isValid() && account.lastFailure.secsTo(now) > kQuietSeconds)
        account = Account{};
    account.lastFailure = now;
    account.recentFailures.append(now);
    // A failure exactly 60 seconds old no longer counts.
    account.recentFailures.removeIf(
        [&](const QDateTime& at) { return at.secsTo(now) >= kWindowSeconds; });
    const bool lockedBefore = account.locks > 0;
    if (account.recentFailures.size() >= kFailuresPerMinute || lockedBefore) {
        // With no earlier lock this gives 30 seconds, with four 480, and with five 960, cut to
        // 900. Capping the shift at 10 keeps the number from overflowing during a long run of
        // failures.
        const qint64 seconds =
            qMin(kLongestLockSeconds, kFirstLockSeconds << qMin(account.locks, 10));
        account.lockedUntil = now.addSecs(seconds);
        ++account.locks;
    }
}

void SignInLimiter::recordSuccess(const QString& userId) {
    QMutexLocker lock(&m_mutex);
    m_accounts.remove(userId);
}

// The caller must already hold m_mutex; locking it again here would deadlock. Accounts still
// locked are kept, so pruning cannot end a lock early.
void SignInLimiter::forgetQuietAccounts(const QDateTime& now) {
    m_accounts.removeIf([&](const QHash<QString, Account>::iterator it) {
        return it->lastFailure.secsTo(now) > kQuietSeconds &&
               (!it->lockedUntil.isValid() || it->lockedUntil < now);
    });
}

} // namespace kitabora
