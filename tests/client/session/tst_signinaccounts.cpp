/*
 * Checks the two sources of the sign-in list: an answer of the service, read by
 * signInAccountsFromJson, and the local stores, read by signInAccountsFromStores. Both end in a
 * SignInAccounts, so idsOf can reduce either to its ids, and the tests mostly compare ids and
 * their order rather than whole records. The service's list is tested from a table of JSON texts;
 * the stores test starts from the demonstration data and then edits it in place.
 */
#include "client/session/signinaccounts.h"
#include "core/access/users.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Malformed text gives an empty object rather than an error, so a slip in a row's JSON surfaces
// only through the comparisons that follow.
QJsonObject parsed(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

QStringList idsOf(const QList<SignInAccount>& accounts) {
    QStringList ids;
    for (const SignInAccount& a : accounts)
        ids << a.id;
    return ids;
}

} // namespace

class TestSignInAccounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheServicesList_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("schools");
        QTest::addColumn<QStringList>("accounts");

        QTest::newRow("two schools in the service's order")
            << QByteArray(R"({"schools":[{"id":"sch-b","name":"B"},{"id":"sch-a","name":"A"}],
                             "accounts":[{"id":"u1","name":"One","role":"principal","schoolId":"sch-a"},
                                         {"id":"u2","name":"Two","role":"teacher","schoolId":"sch-b","isClassTeacher":true}]})")
            << true << QStringList{u"sch-b"_s, u"sch-a"_s} << QStringList{u"u1"_s, u"u2"_s};
        // u1 points at sch-z, which the schools list does not hold, so u2 alone remains; the
        // answer as a whole is still accepted.
        QTest::newRow("account of an unlisted school left out")
            << QByteArray(R"({"schools":[{"id":"sch-a","name":"A"}],
                             "accounts":[{"id":"u1","schoolId":"sch-z"},{"id":"u2","schoolId":"sch-a"}]})")
            << true << QStringList{u"sch-a"_s} << QStringList{u"u2"_s};
        // The accounts key is absent here rather than empty, and that does not make the answer
        // unacceptable.
        QTest::newRow("no accounts at all")
            << QByteArray(R"({"schools":[{"id":"sch-a","name":"A"}]})") << true
            << QStringList{u"sch-a"_s} << QStringList{};
        // The first entry has no id and goes, the second has an id but no name and stays, and the
        // third repeats that id, so one school is left of three.
        QTest::newRow("nameless school and repeated school dropped")
            << QByteArray(
                   R"({"schools":[{"name":"?"},{"id":"sch-a"},{"id":"sch-a"}],"accounts":[]})")
            << true << QStringList{u"sch-a"_s} << QStringList{};
        QTest::newRow("not a list")
            << QByteArray(R"({"error":{"code":"x"}})") << false << QStringList{} << QStringList{};
    }

    void readsTheServicesList() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        QFETCH(QStringList, schools);
        QFETCH(QStringList, accounts);
        const std::optional<SignInAccounts> list = signInAccountsFromJson(parsed(answer));
        QCOMPARE(list.has_value(), accepted);
        // A refused answer has no lists to compare, and dereferencing the empty optional below
        // would be undefined.
        if (!list)
            return;
        QStringList schoolIds;
        for (const SignInSchool& s : list->schools)
            schoolIds << s.id;
        QCOMPARE(schoolIds, schools);
        QCOMPARE(idsOf(list->accounts), accounts);
    }

    void storesGiveWhatThisComputerKnows() {
        Stores stores = Stores::demonstration();
        const SignInAccounts demo = signInAccountsFromStores(stores);
        QCOMPARE(demo.schools.size(), 2);
        QCOMPARE(demo.schools.first().id, u"sch-nhh"_s);
        const QStringList nhh = idsOf(demo.accountsOf(u"sch-nhh"_s));
        QCOMPARE(nhh.first(), u"usr-001"_s);
        QVERIFY(nhh.contains(u"usr-021"_s)); // its parent portal is on
        QVERIFY(!idsOf(demo.accountsOf(u"sch-mpa"_s)).contains(u"usr-023"_s));
        // Position 2 depends on the order of the demonstration users, so inserting an account
        // ahead of usr-003 there would break this line.
        QVERIFY(demo.accountsOf(u"sch-nhh"_s).at(2).isClassTeacher); // usr-003

        // An account that is no longer active is not offered.
        for (AppUser& u : stores.users.users)
            if (u.id == u"usr-002")
                u.status = u"invited"_s;
        // The list is built afresh from the edited stores; demo was taken before the edit.
        QVERIFY(!idsOf(signInAccountsFromStores(stores).accounts).contains(u"usr-002"_s));
    }
};

} // namespace kitabora

QTEST_GUILESS_MAIN(kitabora::TestSignInAccounts)
#include "tst_signinaccounts.moc"
