/*
 * Starts a real SchoolService on an in-memory database and asks it over HTTP for the list of
 * accounts offered before sign-in. The tests change rows through the service's own database
 * connection after start(), then read the answer through ServiceClient and compare it with what
 * the store now holds. The helper functions pick one school's ids or one account out of the JSON.
 * The later tests mark the limits of the open path: it needs no user, it still needs the access
 * key when one is configured, and its neighbours still refuse an unnamed caller.
 */
#include "server/http/schoolservice.h"
#include "tests/server/http/serviceclient.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

// Port 0 lets the system pick a free port, so the address is known only after start() and has to
// come from baseUrl(). The database lives in memory, so nothing carries over from one service to
// the next.
ServiceOptions inMemory() {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    return options;
}

// Keeps the order of the answer, which lets callers check the sort order as well as the
// membership.
QStringList accountIds(const QJsonObject& answer, const QString& schoolId) {
    QStringList ids;
    for (const QJsonValue& a : answer[u"accounts"_s].toArray())
        if (a[u"schoolId"_s].toString() == schoolId)
            ids << a[u"id"_s].toString();
    return ids;
}

// Returns an empty object when the id is not listed. Its fields then read as empty or false, so a
// check for false proves something only if the account is known to be present.
QJsonObject account(const QJsonObject& answer, const QString& id) {
    for (const QJsonValue& a : answer[u"accounts"_s].toArray())
        if (a[u"id"_s].toString() == id)
            return a.toObject();
    return {};
}

} // namespace

// The list the sign-in picker offers, read before anybody has signed in.
class TestSignInAccounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsEverySchoolsActiveAccounts() {
        SchoolService service(inMemory());
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QSqlQuery q(service.database()->connection());
        // The row changes after start(), so the test passes only if the list reflects the current
        // table and not a copy taken at start-up.
        QVERIFY(q.exec(u"UPDATE app_users SET status = 'invited' WHERE id = 'usr-002'"_s));
        ServiceClient client(service.baseUrl());

        // std::nullopt means that no user is named on the request.
        const HttpAnswer answer = client.get(u"/api/sign-in/accounts"_s, std::nullopt);
        QCOMPARE(answer.status, 200);
        const QJsonObject list = answer.json();

        QStringList schools;
        for (const QJsonValue& s : list[u"schools"_s].toArray())
            schools << s[u"id"_s].toString() + u' ' + s[u"name"_s].toString();
        QCOMPARE(schools, (QStringList{u"sch-mpa Mwangaza Primary Academy"_s,
                                       u"sch-nhh Nyandarua Hills High School"_s}));

        // Store order within a school; the inactive account is left out; the
        // parents only where the portal is on.
        const QStringList nhh = accountIds(list, u"sch-nhh"_s);
        QCOMPARE(nhh.first(), u"usr-001"_s);
        QVERIFY(!nhh.contains(u"usr-002"_s));
        QVERIFY(nhh.contains(u"usr-021"_s) && nhh.contains(u"usr-022"_s));
        // The total is taken with usr-002 already dropped and with the two parents included.
        // Adding or removing a demonstration account in this school changes it.
        QCOMPARE(nhh.size(), 14);
        QCOMPARE(accountIds(list, u"sch-mpa"_s),
                 (QStringList{u"usr-014"_s, u"usr-015"_s, u"usr-016"_s, u"usr-017"_s, u"usr-018"_s,
                              u"usr-019"_s, u"usr-020"_s}));

        // Only what the picker shows: never an e-mail address or a phone number.
        const QJsonObject teacher = account(list, u"usr-003"_s);
        // keys() comes back sorted, so the expected names are in alphabetical order. Comparing the
        // whole list makes a newly added field fail here until somebody decides that it may be
        // shown before sign-in.
        QCOMPARE(teacher.keys(),
                 (QStringList{u"id"_s, u"isClassTeacher"_s, u"name"_s, u"role"_s, u"schoolId"_s}));
        QCOMPARE(teacher[u"role"_s].toString(), u"teacher"_s);
        QVERIFY(teacher[u"isClassTeacher"_s].toBool());
        // usr-001 was found at the head of the list above, so false here is not just the result of
        // a missing account.
        QVERIFY(!account(list, u"usr-001"_s)[u"isClassTeacher"_s].toBool());
        // Searches the raw body, which covers the other accounts and the school entries too, not
        // only the teacher picked out above.
        QVERIFY(!answer.body.contains("@"));
    }

    void parentsFollowTheStoredPortalSetting() {
        SchoolService service(inMemory());
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QSqlQuery q(service.database()->connection());
        // Both schools are set to the opposite of what the previous test relies on: there sch-nhh
        // lists its parents and sch-mpa lists none. A rule tied to the school and not to the
        // stored setting would fail one of the two checks.
        QVERIFY(q.exec(
            u"UPDATE school_settings SET parent_portal_enabled = 1 WHERE school_id = 'sch-mpa'"_s));
        QVERIFY(q.exec(
            u"UPDATE school_settings SET parent_portal_enabled = 0 WHERE school_id = 'sch-nhh'"_s));
        ServiceClient client(service.baseUrl());

        const QJsonObject list = client.get(u"/api/sign-in/accounts"_s, std::nullopt).json();
        QVERIFY(accountIds(list, u"sch-mpa"_s).contains(u"usr-023"_s));
        QVERIFY(!accountIds(list, u"sch-nhh"_s).contains(u"usr-021"_s));
    }

    void askedWithoutUserButWithTheAccessKey_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("key"); // empty sends none
        QTest::addColumn<QString>("user");   // empty sends none
        QTest::addColumn<int>("status");
        const QByteArray right = "correct horse battery staple";
        QTest::newRow("key, nobody named") << QByteArray("GET") << right << QString() << 200;
        // usr-999 would matter only if the path looked the user up; 200 shows that the name plays
        // no part here.
        QTest::newRow("key, an unknown user named is ignored")
            << QByteArray("GET") << right << u"usr-999"_s << 200;
        QTest::newRow("no key") << QByteArray("GET") << QByteArray() << QString() << 401;
        QTest::newRow("wrong key") << QByteArray("GET") << QByteArray("guess") << QString() << 401;
        // Naming an existing user does not stand in for the key.
        QTest::newRow("no key, a real user named")
            << QByteArray("GET") << QByteArray() << u"usr-001"_s << 401;
        // The key is right, so the refusal comes from the method alone, and the test body then
        // also expects the Allow header to name GET.
        QTest::newRow("POST") << QByteArray("POST") << right << QString() << 405;
    }

    void askedWithoutUserButWithTheAccessKey() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, key);
        QFETCH(QString, user);
        QFETCH(int, status);
        ServiceOptions options = inMemory();
        options.accessKey = "correct horse battery staple";
        SchoolService service(options);
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        ServiceClient client(service.baseUrl());
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty key leaves the header out altogether, so the "no key" rows test a missing
        // header and not an empty one.
        if (!key.isEmpty())
            headers.append({"X-Kitabora-Access-Key", key});
        const HttpAnswer answer =
            client.send(method, u"/api/sign-in/accounts"_s,
                        user.isEmpty() ? std::nullopt : std::optional<QString>(user),
                        method == "POST" ? QByteArray("{}") : QByteArray(), headers);
        QCOMPARE(answer.status, status);
        if (status == 401)
            QCOMPARE(answer.errorCode(), u"unauthenticated"_s);
        if (status == 405)
            QCOMPARE(answer.allow, QByteArray("GET"));
        if (status == 200)
            QVERIFY(!answer.json()[u"accounts"_s].toArray().isEmpty());
    }

    // No access key is configured here, so the 401 comes from the missing user. The last two paths
    // differ from the open one by a trailing slash and by a missing segment, which pins the
    // exemption to the exact path and not to a prefix.
    void everyOtherPathStillNeedsAUser() {
        SchoolService service(inMemory());
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        ServiceClient client(service.baseUrl());
        for (const QString& path : {u"/api/session"_s, u"/api/bootstrap"_s,
                                    u"/api/sign-in/accounts/"_s, u"/api/sign-in"_s}) {
            const HttpAnswer answer = client.get(path, std::nullopt);
            QCOMPARE(answer.status, 401);
            QCOMPARE(answer.errorCode(), u"unauthenticated"_s);
        }
    }
};

// Supplies a QCoreApplication without a GUI, so the test runs on a machine with no display. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSignInAccounts)
#include "tst_signinaccounts.moc"
