#include "server/auth/initcommand.h"
#include "server/http/schoolservice.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

Headers bearer(const QString& token) {
    return {{"Authorization", "Bearer " + token.toLatin1()}};
}

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString storedText(Database& database, const QString& sql) {
    QSqlQuery query(database.connection());
    QString all;
    if (query.exec(sql))
        while (query.next())
            all += query.value(0).toString() + u'\n';
    return all;
}

} // namespace

// A school's own database, made by init, signs in with passwords.
class TestSignIn : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;
    QString m_principalPassword;

    HttpAnswer signIn(const QString& userId, const QString& password) {
        return m_client->send("POST", u"/api/session/sign-in"_s, std::nullopt,
                              json({{u"userId"_s, userId}, {u"password"_s, password}}));
    }
    QString tokenOf(const QString& userId, const QString& password) {
        const HttpAnswer answer = signIn(userId, password);
        return answer.json().value(u"token"_s).toString();
    }
    HttpAnswer asUser(const QByteArray& method, const QString& path, const QString& userId,
                      const QString& token, const QJsonObject& body = {}) {
        return m_client->send(method, path, userId, body.isEmpty() ? QByteArray() : json(body),
                              bearer(token));
    }
    // A new account of the school made by the principal; its one-time password.
    QString addAccount(const QString& principalToken, const QString& role, QString* id) {
        const HttpAnswer added =
            asUser("POST", u"/api/writes/account-add"_s, u"usr-001"_s, principalToken,
                   {{u"name"_s, u"Peter Otieno"_s},
                    {u"email"_s, u"peter@kilima.ac.ke"_s},
                    {u"role"_s, role}});
        *id = added.json()[u"user"_s][u"id"_s].toString();
        return added.json()[u"oneTimePassword"_s].toString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        const QString file = m_folder.filePath(u"school.sqlite"_s);
        QString printed;
        QString problems;
        QTextStream out(&printed);
        QTextStream err(&problems);
        QCOMPARE(runInitCommand({u"kitabora-service"_s, u"init"_s, u"--database"_s, file,
                                 u"--school-name"_s, u"Kilima Secondary"_s, u"--school-code"_s,
                                 u"kil"_s, u"--principal-name"_s, u"Grace Wanjiru"_s,
                                 u"--principal-email"_s, u"grace@kilima.ac.ke"_s},
                                out, err),
                 0);
        const QRegularExpressionMatch match =
            QRegularExpression(u"One-time password[^:]*: (\\S+)"_s).match(printed);
        QVERIFY2(match.hasMatch(), qPrintable(printed + problems));
        m_principalPassword = match.captured(1);

        // A second init on the same database changes nothing.
        QCOMPARE(
            runInitCommand({u"kitabora-service"_s, u"init"_s, u"--database"_s, file,
                            u"--school-name"_s, u"Other"_s, u"--school-code"_s, u"oth"_s,
                            u"--principal-name"_s, u"X Y"_s, u"--principal-email"_s, u"x@y.ke"_s},
                           out, err),
            1);

        ServiceOptions options;
        options.port = 0;
        options.database = file;
        m_service = std::make_unique<SchoolService>(options);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }

    void passwordIsNeverStoredOrPrintedTwice() {
        const QString stored =
            storedText(*m_service->database(), u"SELECT password_hash FROM account_passwords"_s);
        QVERIFY(stored.startsWith(u"$argon2id$"_s));
        QVERIFY(!stored.contains(m_principalPassword));
    }

    void signIn_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QJsonValue>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << u"usr-001"_s << QJsonValue(u"*"_s) << 200;
        QTest::newRow("wrong password") << u"usr-001"_s << QJsonValue(u"guess-1234"_s) << 401;
        QTest::newRow("password with a space") << u"usr-001"_s << QJsonValue(u" *"_s) << 401;
        QTest::newRow("unknown account") << u"usr-404"_s << QJsonValue(u"*"_s) << 401;
        QTest::newRow("password not a text") << u"usr-001"_s << QJsonValue(1234) << 400;
        QTest::newRow("no account named") << u""_s << QJsonValue(u"*"_s) << 400;
    }
    void signIn() {
        QFETCH(QString, userId);
        QFETCH(QJsonValue, password);
        QFETCH(int, status);
        const QJsonValue sent =
            password.toString().contains(u'*')
                ? QJsonValue(password.toString().replace(u"*"_s, m_principalPassword))
                : password;
        const HttpAnswer answer =
            m_client->send("POST", u"/api/session/sign-in"_s, std::nullopt,
                           json({{u"userId"_s, userId}, {u"password"_s, sent}}));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.json().value(u"token"_s).toString().size() == 43, status == 200);
        if (status == 401)
            QCOMPARE(answer.errorMessage(), u"Wrong user or password"_s);
    }

    void everyRequestNeedsTheSessionOfItsOwnUser() {
        const QString token = tokenOf(u"usr-001"_s, m_principalPassword);
        QString bursarId;
        const QString bursarPassword = addAccount(token, u"bursar"_s, &bursarId);
        const QString bursarToken = tokenOf(bursarId, bursarPassword);
        QVERIFY(!bursarToken.isEmpty());

        QCOMPARE(m_client->get(u"/api/session"_s, u"usr-001"_s).status, 401);
        QCOMPARE(asUser("GET", u"/api/session"_s, u"usr-001"_s, token).status, 200);
        QCOMPARE(asUser("GET", u"/api/bootstrap"_s, bursarId, bursarToken).status, 200);
        // The bursar's token does not make the bursar the principal.
        const HttpAnswer borrowed = asUser("GET", u"/api/session"_s, u"usr-001"_s, bursarToken);
        QCOMPARE(borrowed.status, 401);
        QCOMPARE(asUser("GET", u"/api/session"_s, u"usr-001"_s, u"made-up"_s).status, 401);

        QCOMPARE(asUser("POST", u"/api/session/sign-out"_s, bursarId, bursarToken).status, 200);
        QCOMPARE(asUser("GET", u"/api/session"_s, bursarId, bursarToken).status, 401);
        QCOMPARE(asUser("GET", u"/api/session"_s, u"usr-001"_s, token).status, 200);
    }

    void aSessionUnusedForASchoolDayExpires() {
        const QString token = tokenOf(u"usr-001"_s, m_principalPassword);
        QSqlQuery query(m_service->database()->connection());
        QVERIFY(query.exec(u"UPDATE session_tokens SET last_used_utc = '%1'"_s.arg(
            QDateTime::currentDateTimeUtc().addSecs(-13 * 3600).toString(Qt::ISODate))));
        const HttpAnswer answer = asUser("GET", u"/api/session"_s, u"usr-001"_s, token);
        QCOMPARE(answer.status, 401);
        QCOMPARE(answer.errorMessage(), u"Your session has expired: sign in again"_s);
    }

    void repeatedFailuresLockTheAccountForAGrowingWhile() {
        const QString token = tokenOf(u"usr-001"_s, m_principalPassword);
        QString id;
        const QString password = addAccount(token, u"teacher"_s, &id);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signIn(id, u"guess-%1"_s.arg(i)).status, 401);
        // Locked: even the right password waits.
        const HttpAnswer locked = signIn(id, password);
        QCOMPARE(locked.status, 429);
        QVERIFY(locked.errorMessage().contains(u"try again in"_s));
        // Other accounts are not held up.
        QCOMPARE(signIn(u"usr-001"_s, m_principalPassword).status, 200);
        const QString audit =
            storedText(*m_service->database(),
                       u"SELECT kind FROM audit_log WHERE user_id = '%1' ORDER BY seq"_s.arg(id));
        QCOMPARE(audit.count(u"session.sign-in-failed"_s), 5);
    }

    void suspendingEndsTheSessionsAndResettingGivesANewPassword() {
        const QString token = tokenOf(u"usr-001"_s, m_principalPassword);
        QString id;
        const QString first = addAccount(token, u"deputy"_s, &id);
        const QString own = tokenOf(id, first);
        QVERIFY(!own.isEmpty());

        const HttpAnswer suspended =
            asUser("POST", u"/api/writes/account-status"_s, u"usr-001"_s, token,
                   {{u"userId"_s, id}, {u"status"_s, u"suspended"_s}});
        QCOMPARE(suspended.status, 200);
        QCOMPARE(asUser("GET", u"/api/session"_s, id, own).status, 401);
        QCOMPARE(signIn(id, first).status, 401);

        QCOMPARE(asUser("POST", u"/api/writes/account-status"_s, u"usr-001"_s, token,
                        {{u"userId"_s, id}, {u"status"_s, u"active"_s}})
                     .status,
                 200);
        const HttpAnswer reset = asUser("POST", u"/api/writes/account-reset-password"_s,
                                        u"usr-001"_s, token, {{u"userId"_s, id}});
        QCOMPARE(reset.status, 200);
        const QString second = reset.json()[u"oneTimePassword"_s].toString();
        QCOMPARE(second.size(), 19);
        QCOMPARE(signIn(id, first).status, 401);
        QCOMPARE(signIn(id, second).status, 200);
        // The principal cannot suspend their own account.
        QCOMPARE(asUser("POST", u"/api/writes/account-status"_s, u"usr-001"_s, token,
                        {{u"userId"_s, u"usr-001"_s}, {u"status"_s, u"suspended"_s}})
                     .status,
                 400);
    }

    void aOneTimePasswordIsShownOnlyInTheAnswerThatMadeIt() {
        const QString token = tokenOf(u"usr-001"_s, m_principalPassword);
        Headers headers = bearer(token);
        headers.append(qMakePair(QByteArray("X-Kitabora-Write-Id"),
                                 QByteArray("3f1d1c8e-2b7a-4a57-9a0e-5d7f7f7e0c11")));
        const QByteArray body = json({{u"userId"_s, u"usr-001"_s}});
        const HttpAnswer first = m_client->send("POST", u"/api/writes/account-reset-password"_s,
                                                u"usr-001"_s, body, headers);
        QCOMPARE(first.status, 200);
        const QString password = first.json()[u"oneTimePassword"_s].toString();
        QVERIFY(!password.isEmpty());
        const HttpAnswer retried = m_client->send("POST", u"/api/writes/account-reset-password"_s,
                                                  u"usr-001"_s, body, headers);
        QVERIFY(!retried.json().contains(u"oneTimePassword"_s));
        const QString kept =
            storedText(*m_service->database(), u"SELECT answer FROM applied_writes"_s) +
            storedText(*m_service->database(), u"SELECT rows_after FROM audit_log"_s);
        QVERIFY(!kept.contains(password));
        // The reset ended the principal's sessions too.
        QCOMPARE(asUser("GET", u"/api/session"_s, u"usr-001"_s, token).status, 401);
        m_principalPassword = password;
    }

    void changingOwnPassword() {
        const QString token = tokenOf(u"usr-001"_s, m_principalPassword);
        const auto change = [&](const QString& current, const QString& next) {
            return asUser("POST", u"/api/writes/account-password"_s, u"usr-001"_s, token,
                          {{u"currentPassword"_s, current}, {u"newPassword"_s, next}})
                .status;
        };
        QCOMPARE(change(u"not-the-one"_s, u"Kilima-2026!"_s), 403);
        QCOMPARE(change(m_principalPassword, u"short"_s), 400);
        QCOMPARE(change(m_principalPassword, u"Kilima-2026!"_s), 200);
        QCOMPARE(signIn(u"usr-001"_s, m_principalPassword).status, 401);
        QCOMPARE(signIn(u"usr-001"_s, u"Kilima-2026!"_s).status, 200);
        m_principalPassword = u"Kilima-2026!"_s;
    }

    void theAccountListSaysPasswordsAreNeeded() {
        const HttpAnswer list = m_client->get(u"/api/sign-in/accounts"_s, std::nullopt);
        QCOMPARE(list.json()[u"mode"_s].toString(), u"password"_s);
    }
};

// The demonstration database: the picker signs in, on loopback only.
class TestPickerDatabase : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

private Q_SLOTS:
    void initTestCase() {
        ServiceOptions options;
        options.port = 0;
        options.database = u":memory:"_s;
        m_service = std::make_unique<SchoolService>(options);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }

    void servedBeyondLoopbackIsRefused() {
        ServiceOptions options;
        options.host = u"0.0.0.0"_s;
        options.port = 0;
        options.database = u":memory:"_s;
        options.tlsCertificatePath = u"unused.pem"_s;
        options.tlsKeyPath = u"unused.key"_s;
        options.accessKey = "a-long-access-key";
        SchoolService service(options);
        QVERIFY(!service.start());
        QVERIFY2(service.errorString().contains(u"loopback"_s), qPrintable(service.errorString()));
    }

    void pickerNeedsNoPassword() {
        QCOMPARE(m_client->get(u"/api/session"_s, u"usr-001"_s).status, 200);
        const HttpAnswer list = m_client->get(u"/api/sign-in/accounts"_s, std::nullopt);
        QCOMPARE(list.json()[u"mode"_s].toString(), u"picker"_s);
        QCOMPARE(m_client
                     ->post(u"/api/session/sign-in"_s, std::nullopt,
                            {{u"userId"_s, u"usr-001"_s}, {u"password"_s, u"x"_s}})
                     .status,
                 409);
    }

    void parentsOfAClosedPortalAreRefused_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("status");
        QTest::newRow("parent, portal open") << u"usr-021"_s << 200;
        QTest::newRow("parent, portal closed") << u"usr-023"_s << 403;
        QTest::newRow("bursar of that school") << u"usr-020"_s << 200;
    }
    void parentsOfAClosedPortalAreRefused() {
        QFETCH(QString, userId);
        QFETCH(int, status);
        for (const QString& path : {u"/api/session"_s, u"/api/bootstrap"_s}) {
            const HttpAnswer answer = m_client->get(path, userId);
            QCOMPARE(answer.status, status);
            if (status == 403)
                QCOMPARE(answer.errorMessage(), u"The parent portal of this school is closed"_s);
        }
    }

    void accountWritesByRole_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QJsonObject add{
            {u"name"_s, u"Mary Njeri"_s},
            {u"email"_s, u"mary@example.ke"_s},
            {u"role"_s, u"teacher"_s},
            {u"assignments"_s, QJsonArray{QJsonObject{{u"type"_s, u"classTeacherOf"_s},
                                                      {u"classId"_s, u"cls-nhh-f2"_s},
                                                      {u"streamId"_s, u"str-nhh-f2s"_s}}}}};
        const QJsonObject reset{{u"userId"_s, u"usr-011"_s}};
        const QJsonObject suspend{{u"userId"_s, u"usr-011"_s}, {u"status"_s, u"suspended"_s}};
        const QJsonObject otherSchool{{u"userId"_s, u"usr-020"_s}};
        for (const auto& [role, user, allowed] :
             {std::tuple{"principal", u"usr-001"_s, true}, std::tuple{"admin", u"usr-013"_s, true},
              std::tuple{"deputy", u"usr-002"_s, false}, std::tuple{"bursar", u"usr-012"_s, false},
              std::tuple{"teacher", u"usr-003"_s, false},
              std::tuple{"parent", u"usr-021"_s, false}}) {
            const int status = allowed ? 200 : 403;
            QTest::addRow("%s adds a user", role) << user << u"account-add"_s << add << status;
            QTest::addRow("%s resets a password", role)
                << user << u"account-reset-password"_s << reset << status;
            QTest::addRow("%s suspends a user", role)
                << user << u"account-status"_s << suspend << status;
        }
        QTest::newRow("another school's account is absent")
            << u"usr-001"_s << u"account-reset-password"_s << otherSchool << 404;
        QTest::newRow("unknown role") << u"usr-001"_s << u"account-add"_s
                                      << QJsonObject{{u"name"_s, u"A B"_s},
                                                     {u"email"_s, u"a@b.ke"_s},
                                                     {u"role"_s, u"janitor"_s}}
                                      << 400;
        QJsonObject foreignStream = add;
        foreignStream[u"assignments"_s] = QJsonArray{QJsonObject{{u"type"_s, u"classTeacherOf"_s},
                                                                 {u"classId"_s, u"cls-mpa-g6"_s},
                                                                 {u"streamId"_s, u"str-mpa-g6"_s}}};
        QTest::newRow("stream of another school")
            << u"usr-001"_s << u"account-add"_s << foreignStream << 400;
        QTest::newRow("bad e-mail") << u"usr-001"_s << u"account-add"_s
                                    << QJsonObject{{u"name"_s, u"A B"_s},
                                                   {u"email"_s, u"nobody"_s},
                                                   {u"role"_s, u"bursar"_s}}
                                    << 400;
    }
    void accountWritesByRole() {
        QFETCH(QString, userId);
        QFETCH(QString, kind);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const HttpAnswer answer = m_client->post(u"/api/writes/"_s + kind, userId, body);
        QCOMPARE(answer.status, status);
        if (status == 200 && kind != u"account-status")
            QCOMPARE(answer.json()[u"oneTimePassword"_s].toString().size(), 19);
        if (status == 200 && kind == u"account-status") // put back for the next row
            QCOMPARE(m_client
                         ->post(u"/api/writes/account-status"_s, userId,
                                {{u"userId"_s, u"usr-011"_s}, {u"status"_s, u"active"_s}})
                         .status,
                     200);
    }

    void anAddedAccountGetsTheNextFreeId() {
        const HttpAnswer answer = m_client->post(u"/api/writes/account-add"_s, u"usr-001"_s,
                                                 {{u"name"_s, u"Ruth Chebet"_s},
                                                  {u"email"_s, u"ruth@example.ke"_s},
                                                  {u"role"_s, u"bursar"_s}});
        QCOMPARE(answer.status, 200);
        const QString id = answer.json()[u"user"_s][u"id"_s].toString();
        QVERIFY(id.startsWith(u"usr-"_s));
        QVERIFY(QStringView(id).mid(4).toInt() > 23);
        QCOMPARE(m_client->get(u"/api/session"_s, id).status, 200);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    {
        TestSignIn test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TestPickerDatabase test;
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}

#include "tst_signin.moc"
