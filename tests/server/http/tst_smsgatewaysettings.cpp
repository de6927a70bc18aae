/*
 * Checks how SMS gateway settings are put together from a configuration file and environment
 * variables. A table of variable sets runs through smsGatewaySettings() with no file, and each row
 * expects either settings of the right kind or one exact error message. A second test writes a
 * real file, overrides one value from the environment and looks at the description meant for the
 * start-up line. The environment is passed in as an object, so the variables of the machine
 * running the tests have no influence.
 */
#include "server/http/smsgatewaysettings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

using Variables = QList<QPair<QString, QString>>;
// Lets the list travel through QTest's data table, which stores values as QVariant. The alias is
// needed because the comma in the full type would split the macro's argument in two.
Q_DECLARE_METATYPE(Variables)

namespace {

// Starts from an empty environment and not the system's. If a name occurs twice, the later value
// wins.
QProcessEnvironment environmentOf(const Variables& variables) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    return environment;
}

// A complete, accepted configuration. The failing rows built from it change one variable, so the
// error can come only from that change.
const Variables kHttp{{u"KITABORA_SMS_GATEWAY"_s, u"http"_s},
                      {u"KITABORA_SMS_URL"_s, u"https://sms.example.test/version1/messaging"_s},
                      {u"KITABORA_SMS_USERNAME"_s, u"school"_s},
                      {u"KITABORA_SMS_API_KEY"_s, u"very-secret-api-key"_s},
                      {u"KITABORA_SMS_CALLBACK_TOKEN"_s, u"callback-token-123456"_s}};

// Takes the list by value, so the shared kHttp stays as it is. The first entry with the name is
// replaced; a name not found is appended.
Variables with(Variables base, const QString& name, const QString& value) {
    for (auto& v : base)
        if (v.first == name) {
            v.second = value;
            return base;
        }
    base.append({name, value});
    return base;
}

} // namespace

class TestSmsGatewaySettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The simulator unless configured; the HTTP gateway only with an
    // account, a key and an address the key may travel to.
    void fromEnvironment_data() {
        QTest::addColumn<Variables>("variables");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("http");
        QTest::newRow("nothing: simulator") << Variables{} << QString() << false;
        QTest::newRow("http") << kHttp << QString() << true;
        QTest::newRow("plain http on loopback")
            << with(kHttp, u"KITABORA_SMS_URL"_s, u"http://127.0.0.1:8099/messaging"_s) << QString()
            << true;
        QTest::newRow("plain http elsewhere")
            << with(kHttp, u"KITABORA_SMS_URL"_s, u"http://sms.example.test/messaging"_s)
            << u"The SMS gateway address must use https: the API key would cross the network "
               u"in clear"_s
            << false;
        // The empty value replaces the key but leaves the variable in place, so this row tests a
        // key that is set to nothing and not one that is absent.
        QTest::newRow("no key") << with(kHttp, u"KITABORA_SMS_API_KEY"_s, {})
                                << u"The SMS gateway needs a username and an API key"_s << false;
        // "short" has 5 characters against the 16 required; the token in kHttp has 21 and passes.
        QTest::newRow("short callback token")
            << with(kHttp, u"KITABORA_SMS_CALLBACK_TOKEN"_s, u"short"_s)
            << u"The SMS callback token must have at least 16 characters"_s << false;
        QTest::newRow("unknown gateway")
            << Variables{{u"KITABORA_SMS_GATEWAY"_s, u"carrier-pigeon"_s}}
            << u"The SMS gateway must be simulator or http"_s << false;
    }
    void fromEnvironment() {
        QFETCH(Variables, variables);
        QFETCH(QString, error);
        QFETCH(bool, http);
        QString problem;
        const std::optional<SmsGatewaySettings> s =
            smsGatewaySettings({}, environmentOf(variables), &problem);
        QCOMPARE(problem, error);
        // Settings and an error message exclude each other: a caller gets one or the other, never
        // both and never neither.
        QCOMPARE(s.has_value(), error.isEmpty());
        // The http column is compared only when settings come back, so in the rows with an error
        // its false is just a filler.
        if (s)
            QCOMPARE(s->kind == SmsGatewaySettings::Kind::Http, http);
    }

    // The file gives the settings, the environment wins; the start-up line
    // names the account but never the key or the token.
    void fileEnvironmentAndDescription() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sms.ini"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "[sms]\ngateway = http\nurl = https://sms.example.test/v1\nusername = from-file\n"
            "api_key = file-secret-key\nsender_id = NHH\ncallback_token = "
            "file-callback-token-0001\n");
        // Closing flushes the buffered text to disk before the settings are read from the same
        // path.
        file.close();
        QString problem;
        // Only the username is given in both places, so the checks below show the override on that
        // field and the file's values on the others.
        const std::optional<SmsGatewaySettings> s = smsGatewaySettings(
            path, environmentOf({{u"KITABORA_SMS_USERNAME"_s, u"from-env"_s}}), &problem);
        QVERIFY2(s, qPrintable(problem));
        QCOMPARE(s->username, u"from-env"_s);
        QCOMPARE(s->apiKey, QByteArray("file-secret-key"));
        QCOMPARE(s->senderId, u"NHH"_s);
        const QString line = s->describe();
        QVERIFY(line.contains(u"from-env"_s));
        QVERIFY(!line.contains(u"file-secret-key"_s));
        QVERIFY(!line.contains(u"file-callback-token"_s));

        // A path that was given but cannot be read is an error, not a reason to fall back to the
        // simulator as when nothing is configured.
        QVERIFY(!smsGatewaySettings(dir.filePath(u"missing.ini"_s), {}, &problem));
        QVERIFY(problem.startsWith(u"Cannot read the SMS configuration file"_s));
    }
};

QTEST_GUILESS_MAIN(TestSmsGatewaySettings)
#include "tst_smsgatewaysettings.moc"
