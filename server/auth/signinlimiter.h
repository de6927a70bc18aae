#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace kitabora {

// Slows down password guessing, account by account. Five failures within a
// minute lock the account's sign-in for a while; every failure after a lock
// doubles the next one (30 s, 1 min, 2 min, … up to 15 min). Attempts during
// a lock are refused without looking at the password. A successful sign-in,
// or a quiet quarter of an hour, starts the account afresh. Kept per service
// process; any thread.
class SignInLimiter {
public:
    static constexpr int kFailuresPerMinute = 5;

    // Seconds until the account may try again; 0 when it may now.
    qint64 waitBeforeAttempt(const QString& userId, const QDateTime& now);
    void recordFailure(const QString& userId, const QDateTime& now);
    void recordSuccess(const QString& userId);

private:
    struct Account {
        QList<QDateTime> recentFailures; // within the last minute
        int locks = 0;                   // locks so far in this run of failures
        QDateTime lockedUntil;
        QDateTime lastFailure;
    };
    void forgetQuietAccounts(const QDateTime& now);

    QMutex m_mutex;
    QHash<QString, Account> m_accounts;
};

} // namespace kitabora
