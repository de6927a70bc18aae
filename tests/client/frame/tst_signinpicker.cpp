/*
 * Tests the sign-in picker without a window or a real service. A FakeService answers the request
 * for accounts with a list or an error, and the test follows the picker from the accounts in the
 * stores to the service's list, or back to the stores with an alert. The second test calls the
 * functions that turn an ApiError into alert texts directly, for signing in and for listing
 * accounts.
 */
#include "client/api/apiclient.h"
#include "client/frame/signinpicker.h"
#include "client/session/usercontext.h"
#include "client/widgets/alert.h"
#include "core/store/stores.h"
#include "tests/support/fakeservice.h"

#include <QJsonArray>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Lets ApiError be the type of a test data column and be fetched back. It has to stand outside the
// namespace and before the first use.
Q_DECLARE_METATYPE(kitabora::ApiError)

using namespace Qt::StringLiterals;

namespace kitabora {

class TestSignInPicker : public QObject {
    Q_OBJECT

private:
    // Reads the ids in the order of the buttons, so the comparisons check the order too.
    static QStringList listed(const SignInPicker& picker) {
        QStringList ids;
        for (QPushButton* b : picker.userButtons())
            ids << b->property("userId").toString();
        return ids;
    }

private Q_SLOTS:
    // What the stores hold shows at once; the service's list replaces it.
    // After a parent's sign-in the stores hold that parent alone.
    void serviceListReplacesTheStores_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("service lists its accounts") << 200;
        QTest::newRow("service refuses") << 500;
    }

    void serviceListReplacesTheStores() {
        QFETCH(int, status);
        testing::FakeService service;
        // The accounts listed here do not include usr-021, the only one kept in the stores, so the
        // buttons show which source was used and a mixture of both would fail.
        const QJsonObject list{
            {u"schools"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"sch-mpa"_s}, {u"name"_s, u"Mwangaza"_s}},
                        QJsonObject{{u"id"_s, u"sch-nhh"_s}, {u"name"_s, u"Nyandarua"_s}}}},
            {u"accounts"_s, QJsonArray{QJsonObject{{u"id"_s, u"usr-014"_s},
                                                   {u"name"_s, u"Rose Akinyi"_s},
                                                   {u"role"_s, u"principal"_s},
                                                   {u"schoolId"_s, u"sch-mpa"_s}},
                                       QJsonObject{{u"id"_s, u"usr-001"_s},
                                                   {u"name"_s, u"Margaret Kariuki"_s},
                                                   {u"role"_s, u"principal"_s},
                                                   {u"schoolId"_s, u"sch-nhh"_s}}}}};
        service.answer(u"/api/sign-in/accounts"_s,
                       status == 200
                           ? testing::FakeService::Answer::json(list)
                           : testing::FakeService::Answer::error(500, u"internal"_s, u"Broken"_s));
        Stores stores = Stores::demonstration();
        // Leaves one school and one user. The service's usr-014 belongs to sch-mpa, which the
        // stores no longer hold, and must be listed all the same.
        stores.structure.schools.removeIf([](const School& s) { return s.id != u"sch-nhh"; });
        stores.users.users.removeIf([](const AppUser& u) { return u.id != u"usr-021"; });
        // Keeps the settings in a file of its own, removed with the directory, so the settings of
        // the person running the test are neither read nor changed.
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        UserContext user(stores, settings);
        ApiClient api(service.baseUrl(), user);
        // The client is built on the user context and the context needs the client, so the second
        // link is made here, once both exist.
        user.start(api);
        SignInPicker picker(stores, user, api);
        // The stores' accounts are there before the service has been asked to answer.
        QCOMPARE(listed(picker), QStringList{u"usr-021"_s});

        // The spy is set up before rebuild, so the signal cannot be missed.
        QSignalSpy loaded(&picker, &SignInPicker::accountsLoaded);
        picker.rebuild();
        QVERIFY(picker.loadingAccounts());
        // The signal marks the end of loading, not success: the row with status 500 waits for it
        // as well.
        QVERIFY(loaded.wait(10000));
        // Nobody is signed in yet, so the request must not name a user.
        QCOMPARE(service.lastRequest().headerValues("x-kitabora-user"), QList<QByteArray>());
        // Carries out pending deleteLater calls, so widgets released while the list was replaced
        // are gone before the buttons are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (status == 200) {
            QVERIFY(picker.listedByService());
            QCOMPARE(listed(picker), (QStringList{u"usr-014"_s, u"usr-001"_s}));
            // The picker is never shown, so isVisible would be false in both cases; isHidden tells
            // whether the alert itself was put away.
            QVERIFY(picker.alert()->isHidden());
        } else {
            QVERIFY(!picker.listedByService());
            // A refusal keeps the accounts already listed and adds the alert, so the user can
            // still choose one.
            QCOMPARE(listed(picker), QStringList{u"usr-021"_s});
            QCOMPARE(picker.alert()->title(), u"Cannot list the accounts"_s);
            QVERIFY(!picker.alert()->isHidden());
        }
    }

    // The alert says what is wrong in the user's words; the command for the
    // technical team is a line of its own, and only where it helps.
    void alertTexts_data() {
        QTest::addColumn<ApiError>("error");
        QTest::addColumn<bool>("signingIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hint");
        // Status 0 stands for no answer at all. Only this error brings the hint with the command;
        // a service that answered is evidently running.
        const ApiError unreachable{0, u"unreachable"_s, u"Could not reach the server"_s};
        QTest::newRow("sign-in, unreachable")
            << unreachable << true << u"Could not sign in"_s
            << u"The school service at http://school.example:8787 could not be reached. Check that "
               u"it is "
               u"running and that this computer can reach it, then try again."_s
            << true;
        // The message from the service has no full stop, and the text adds one.
        QTest::newRow("sign-in, account refused")
            << ApiError{401, u"unauthenticated"_s, u"Unknown or inactive user"_s} << true
            << u"Could not sign in"_s
            << u"The school service did not accept this account: Unknown or inactive user."_s
            << false;
        // Here the message already ends in a full stop, which must not be doubled.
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
        // The same status as the refused sign-in, but worded for the list, and it tells the user
        // why only known accounts appear.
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
        // Without a hint the detail must be quite empty, not merely free of the command.
        QCOMPARE(content.detailHtml.isEmpty(), !hint);
    }
};

} // namespace kitabora

QTEST_MAIN(kitabora::TestSignInPicker)
#include "tst_signinpicker.moc"
