#include "client/frame/signinpicker.h"
#include "client/session/signinaccounts.h"
#include "core/access/users.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

Q_DECLARE_METATYPE(kitabora::ApiError)

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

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
        QTest::newRow("account of an unlisted school left out")
            << QByteArray(R"({"schools":[{"id":"sch-a","name":"A"}],
                             "accounts":[{"id":"u1","schoolId":"sch-z"},{"id":"u2","schoolId":"sch-a"}]})")
            << true << QStringList{u"sch-a"_s} << QStringList{u"u2"_s};
        QTest::newRow("no accounts at all")
            << QByteArray(R"({"schools":[{"id":"sch-a","name":"A"}]})") << true
            << QStringList{u"sch-a"_s} << QStringList{};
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
        if (!list)
            return;
        QStringList schoolIds;
        for (const SignInSchool& s : list->schools)
            schoolIds << s.id;
        QCOMPARE(schoolIds, schools);
        QCOMPARE(idsOf(list->accounts), accounts);
    }

    void storesGiveWhatThisComputerKnows() {
        Stores stores;
        const SignInAccounts demo = signInAccountsFromStores(stores);
        QCOMPARE(demo.schools.size(), 2);
        QCOMPARE(demo.schools.first().id, u"sch-nhh"_s);
        const QStringList nhh = idsOf(demo.accountsOf(u"sch-nhh"_s));
        QCOMPARE(nhh.first(), u"usr-001"_s);
        QVERIFY(nhh.contains(u"usr-021"_s)); // its parent portal is on
        QVERIFY(!idsOf(demo.accountsOf(u"sch-mpa"_s)).contains(u"usr-023"_s));
        QVERIFY(demo.accountsOf(u"sch-nhh"_s).at(2).isClassTeacher); // usr-003

        // An account that is no longer active is not offered.
        for (AppUser& u : stores.users.users)
            if (u.id == u"usr-002")
                u.status = u"invited"_s;
        QVERIFY(!idsOf(signInAccountsFromStores(stores).accounts).contains(u"usr-002"_s));
    }

    // The alert says what is wrong in the user's words; the command for the
    // technical team is a line of its own, and only where it helps.
    void alertTexts_data() {
        QTest::addColumn<ApiError>("error");
        QTest::addColumn<bool>("signingIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hint");
        const ApiError unreachable{0, u"unreachable"_s, u"Could not reach the server"_s};
        QTest::newRow("sign-in, unreachable")
            << unreachable << true << u"Could not sign in"_s
            << u"The school service at http://school.example:8787 could not be reached. Check that "
               u"it is "
               u"running and that this computer can reach it, then try again."_s
            << true;
        QTest::newRow("sign-in, account refused")
            << ApiError{401, u"unauthenticated"_s, u"Unknown or inactive user"_s} << true
            << u"Could not sign in"_s
            << u"The school service did not accept this account: Unknown or inactive user."_s
            << false;
        QTest::newRow("sign-in, service failure")
            << ApiError{500, u"internal"_s, u"Reading the session failed."_s} << true
            << u"Could not sign in"_s
            << u"The school service could not sign you in: Reading the session failed."_s << false;
        QTest::newRow("accounts, unreachable")
            << unreachable << false << u"Cannot reach the school service"_s
            << u"The school service at http://school.example:8787 could not be reached, so only "
               u"the accounts "
               u"this computer already knows are listed. Check that the service is running, then try again."_s
            << true;
        QTest::newRow("accounts, refused")
            << ApiError{401, u"unauthenticated"_s, u"Missing or wrong access key"_s} << false
            << u"Cannot list the accounts"_s
            << u"The school service did not list its accounts: Missing or wrong access key. Only "
               u"the accounts "
               u"this computer already knows are listed."_s
            << false;
    }

    void alertTexts() {
        QFETCH(ApiError, error);
        QFETCH(bool, signingIn);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, hint);
        const QString url = u"http://school.example:8787"_s;
        const AlertContent content =
            signingIn ? signInFailure(error, url) : accountsFailure(error, url);
        QCOMPARE(content.title, title);
        QCOMPARE(content.text, text);
        QCOMPARE(content.detailHtml.contains(
                     u"<code style=\"font-family: monospace;\">make service</code>"_s),
                 hint);
        QCOMPARE(content.detailHtml.isEmpty(), !hint);
    }
};

} // namespace kitabora

QTEST_GUILESS_MAIN(kitabora::TestSignInAccounts)
#include "tst_signinaccounts.moc"
