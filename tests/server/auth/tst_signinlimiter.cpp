/*
 * Checks how long repeated sign-in failures make a user wait, and how passwords, one-time
 * passwords and session tokens are produced and compared. The limiter is handed the time with each
 * call, so the table replays failures at chosen seconds and asks for the wait without sleeping.
 * Each case builds its own limiter, because the locks depend on the whole sequence of failures
 * recorded before.
 */
#include "server/auth/passwords.h"
#include "server/auth/signinlimiter.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestSignInLimiter : public QObject {
    Q_OBJECT

private:
    // A fixed UTC instant, so results depend on neither the clock nor the time zone.
    const QDateTime m_start = QDateTime(QDate(2026, 8, 13), QTime(10, 15), Qt::UTC);

private Q_SLOTS:
    // Failures at the given seconds after the start; the wait asked at `at`.
    void waitAfterFailures_data() {
        QTest::addColumn<QList<int>>("failures");
        QTest::addColumn<int>("at");
        QTest::addColumn<qint64>("wait");
        QTest::newRow("four in a minute: no wait") << QList<int>{0, 1, 2, 3} << 4 << qint64(0);
        QTest::newRow("five in a minute: locked") << QList<int>{0, 1, 2, 3, 4} << 4 << qint64(30);
        // At second 70 the last minute holds only the failures at 20, 40, 61 and 70, one short of
        // a lock.
        QTest::newRow("five spread over more than a minute")
            << QList<int>{0, 20, 40, 61, 70} << 70 << qint64(0);
        // The lock of 30 seconds began at second 4 and ended at 34.
        QTest::newRow("lock over") << QList<int>{0, 1, 2, 3, 4} << 40 << qint64(0);
        QTest::newRow("a failure after a lock doubles it")
            << QList<int>{0, 1, 2, 3, 4, 40} << 40 << qint64(60);
        // The second lock ran from 40 to 100. At 110 one more failure is enough to lock again, now
        // for 120 seconds.
        QTest::newRow("and doubles again")
            << QList<int>{0, 1, 2, 3, 4, 40, 110} << 110 << qint64(120);
        // From 4 to 1000 is 996 seconds, over the 900 of a quarter hour, so the last failure
        // counts as a first one.
        QTest::newRow("a quiet quarter of an hour starts afresh")
            << QList<int>{0, 1, 2, 3, 4, 1000} << 1000 << qint64(0);
    }
    void waitAfterFailures() {
        QFETCH(QList<int>, failures);
        QFETCH(int, at);
        QFETCH(qint64, wait);
        SignInLimiter limiter;
        for (int second : failures)
            limiter.recordFailure(u"usr-002"_s, m_start.addSecs(second));
        QCOMPARE(limiter.waitBeforeAttempt(u"usr-002"_s, m_start.addSecs(at)), wait);
        // Failures are counted per user, so another user never waits.
        QCOMPARE(limiter.waitBeforeAttempt(u"usr-003"_s, m_start.addSecs(at)), qint64(0));
    }

    void theLockIsCappedAndASuccessClearsIt() {
        SignInLimiter limiter;
        int second = 0;
        // Doubling from 30 gives 60, 120, 240, 480 and then 960, which the cap holds at 900. The
        // failures keep coming every 5 seconds, so later ones fall inside running locks.
        for (int i = 0; i < 40; ++i)
            limiter.recordFailure(u"usr-002"_s, m_start.addSecs(second += 5));
        QCOMPARE(limiter.waitBeforeAttempt(u"usr-002"_s, m_start.addSecs(second)), qint64(900));
        limiter.recordSuccess(u"usr-002"_s);
        QCOMPARE(limiter.waitBeforeAttempt(u"usr-002"_s, m_start.addSecs(second)), qint64(0));
    }

    void passwordsAndTokens() {
        // A cheap cost keeps the test quick; the stored text names it.
        const QString hash = hashPassword("Kilima-2026!", {1, 8u * 1024 * 1024});
        QVERIFY(hash.startsWith(u"$argon2id$"_s));
        QVERIFY(passwordMatches(hash, "Kilima-2026!"));
        QVERIFY(!passwordMatches(hash, "kilima-2026!"));
        QVERIFY(!passwordMatches(QString(), ""));
        QVERIFY(hashPassword("same", {1, 8u * 1024 * 1024}) !=
                hashPassword("same", {1, 8u * 1024 * 1024})); // salted
        const QString once = oneTimePassword();
        // Four groups of four joined by hyphens, without the easily confused l, I, O, 0 and 1.
        QVERIFY(QRegularExpression(u"^([a-km-zA-HJ-NP-Z2-9]{4}-){3}[a-km-zA-HJ-NP-Z2-9]{4}$"_s)
                    .match(once)
                    .hasMatch());
        QVERIFY(once != oneTimePassword());
        const QByteArray token = newSessionToken();
        QCOMPARE(token.size(), 43);
        // Unlike the salted password hash, the digest of a token is the same each time, so two
        // digests can be compared directly.
        QCOMPARE(tokenDigest(token), tokenDigest(token));
        QVERIFY(!tokenDigest(token).contains(token));
    }
};

QTEST_GUILESS_MAIN(TestSignInLimiter)
#include "tst_signinlimiter.moc"
