#include "client/api/apiclient.h"
#include "client/session/actinguserstore.h"
#include "client/session/schoolcontext.h"
#include "client/session/session.h"
#include "client/session/usercontext.h"
#include "core/store/payload.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A stand-in for the school service that answers each path (per acting user)
// with a canned body after an optional delay, so tests can shape answers
// the real service never gives and make them arrive out of order.
class ScriptedService : public QObject {
public:
    struct Answer {
        int status = 200;
        QJsonObject body;
        int delayMs = 0;
    };

    ScriptedService()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    void answer(const QString& user, const QString& path, Answer a) { m_answers.insert(user % u' ' % path, a); }
    QStringList requests() const { return m_requests; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        const QString path = QString::fromLatin1(lines.first().split(' ').value(1));
        QString user;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("x-kitabora-user:"))
                user = QString::fromLatin1(line.mid(16).trimmed());
        m_requests.append(user % u' ' % path);
        const Answer a = m_answers.value(user % u' ' % path, Answer{404, {}, 0});
        QTimer::singleShot(a.delayMs, socket, [socket, a] {
            const QByteArray body = QJsonDocument(a.body).toJson(QJsonDocument::Compact);
            socket->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: application/json\r\n"
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        });
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QStringList m_requests;
};

QJsonObject sessionAnswer(const Stores& stores, const QString& userId)
{
    const AppUser* user = userById(stores, userId);
    const QString schoolId = user->schoolId;
    QJsonArray streams;
    for (const Stream& s : streamsOf(stores, schoolId))
        streams.append(toJson(s));
    return {{u"user"_s, toJson(*user)},
            {u"school"_s, toJson(*schoolById(stores, schoolId))},
            {u"settings"_s, toJson(schoolSettings(stores, schoolId))},
            {u"streams"_s, streams}};
}

// The school's real bootstrap answer with the school renamed, so a test can
// tell whose payload reached the stores.
QJsonObject bootstrapNaming(const QString& schoolId, const QString& name)
{
    Stores source = Stores::demonstration();
    for (School& s : source.structure.schools)
        if (s.id == schoolId)
            s.name = name;
    return bootstrapPayload(source, schoolId);
}

} // namespace

class TestUserContext : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sessionAnswers_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("problem");
        QTest::newRow("complete answer") << QString() << true << QString();
        QTest::newRow("without school") << u"school"_s << false << u"The session answer names no school"_s;
        QTest::newRow("without user") << u"user"_s << false << u"The session answer names no user"_s;
        QTest::newRow("without settings uses the defaults") << u"settings"_s << true << QString();
        QTest::newRow("without streams") << u"streams"_s << true << QString();
    }

    void sessionAnswers()
    {
        QFETCH(QString, drop);
        QFETCH(bool, accepted);
        QFETCH(QString, problem);
        Stores stores = Stores::demonstration();
        QJsonObject answer = sessionAnswer(stores, u"usr-003"_s);
        answer.remove(drop);
        QString error;
        const auto session = sessionFromJson(answer, &error);
        QCOMPARE(session.has_value(), accepted);
        QCOMPARE(error, problem);
        if (!session)
            return;
        QCOMPARE(session->user.id, u"usr-003"_s);
        QCOMPARE(session->user.assignments.size(), userById(stores, u"usr-003"_s)->assignments.size());
        QCOMPARE(session->school.id, u"sch-nhh"_s);
        QCOMPARE(session->streams.isEmpty(), drop == u"streams");
        if (drop == u"settings")
            QVERIFY(!session->settings.parentPortalEnabled);
    }

    void actingUserStorage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("nothing stored") << QVariant() << QString();
        QTest::newRow("an id") << QVariant(u"usr-004"_s) << u"usr-004"_s;
        QTest::newRow("blank counts as absent") << QVariant(u"  "_s) << QString();
    }

    void actingUserStorage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, read);
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        if (stored.isValid())
            settings.setValue(u"kitabora.actingUser"_s, stored);
        ActingUserStore store(settings);
        QCOMPARE(store.read().value_or(QString()), read);
        store.write(u"usr-001"_s);
        QCOMPARE(QSettings(dir.filePath(u"s.ini"_s), QSettings::IniFormat).value(u"kitabora.actingUser"_s).toString(),
                 u"usr-001"_s);
        store.remove();
        QVERIFY(!store.read());
    }

    void sessionWithoutSchoolFailsSignIn()
    {
        ScriptedService service;
        Stores reference = Stores::demonstration();
        QJsonObject answer = sessionAnswer(reference, u"usr-001"_s);
        answer.remove(u"school"_s);
        service.answer(u"usr-001"_s, u"/api/session"_s, {200, answer, 0});

        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        ApiClient api(service.baseUrl(), user);
        user.start(api);

        std::optional<std::optional<AppUser>> outcome;
        user.login(u"usr-001"_s, [&outcome](const std::optional<AppUser>& u) { outcome = u; });
        QCOMPARE(user.actingUserId(), std::optional<QString>(u"usr-001"_s)); // named before the request
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->has_value());
        QVERIFY(!user.session());
        QVERIFY(user.error());
        QCOMPARE(user.error()->message, u"The session answer names no school"_s);
        QVERIFY(!user.actingUserId());
        QVERIFY(!settings.contains(u"kitabora.actingUser"_s));
        // No session, so no bootstrap was asked for.
        QCOMPARE(service.requests(), QStringList{u"usr-001 /api/session"_s});
    }

    void signInStoresSettingsAndLoadsData()
    {
        ScriptedService service;
        Stores reference = Stores::demonstration();
        QJsonObject answer = sessionAnswer(reference, u"usr-014"_s);
        QJsonObject settingsJson = answer.value(u"settings"_s).toObject();
        settingsJson.insert(u"parentPortalEnabled"_s, true);
        answer.insert(u"settings"_s, settingsJson);
        service.answer(u"usr-014"_s, u"/api/session"_s, {200, answer, 0});
        service.answer(u"usr-014"_s, u"/api/bootstrap"_s, {200, bootstrapNaming(u"sch-mpa"_s, u"Renamed Academy"_s), 300});

        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        SchoolContext school(stores, user);
        ApiClient api(service.baseUrl(), user);
        user.start(api);
        QCOMPARE(school.school().id, u"sch-nhh"_s); // the first school until someone signs in

        user.login(u"usr-014"_s);
        QTRY_VERIFY(user.session());
        QVERIFY(schoolSettings(stores, u"sch-mpa"_s).parentPortalEnabled);
        QCOMPARE(school.school().id, u"sch-mpa"_s);
        QCOMPARE(school.schools().size(), 1);
        school.setSchoolId(u"sch-nhh"_s); // ignored while the session names a school
        QCOMPARE(school.school().id, u"sch-mpa"_s);
        QVERIFY(!user.dataReady());
        QTRY_VERIFY(user.dataReady());
        QCOMPARE(schoolById(stores, u"sch-mpa"_s)->name, u"Renamed Academy"_s);

        user.logout();
        QVERIFY(!user.dataReady());
        QCOMPARE(school.schools().size(), kitabora::schools(stores).size());
    }

    void supersededLoadIsIgnored()
    {
        ScriptedService service;
        Stores reference = Stores::demonstration();
        service.answer(u"usr-001"_s, u"/api/session"_s, {200, sessionAnswer(reference, u"usr-001"_s), 0});
        service.answer(u"usr-001"_s, u"/api/bootstrap"_s, {200, bootstrapNaming(u"sch-nhh"_s, u"Late Payload"_s), 400});
        service.answer(u"usr-002"_s, u"/api/session"_s, {200, sessionAnswer(reference, u"usr-002"_s), 0});
        service.answer(u"usr-002"_s, u"/api/bootstrap"_s, {200, bootstrapNaming(u"sch-nhh"_s, u"Current Payload"_s), 0});

        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        ApiClient api(service.baseUrl(), user);
        user.start(api);

        user.login(u"usr-001"_s);
        QTRY_VERIFY(user.session());
        user.logout();
        user.login(u"usr-002"_s);
        QTRY_VERIFY(user.dataReady());
        QCOMPARE(user.user()->id, u"usr-002"_s);
        QSignalSpy changes(&user, &UserContext::changed);
        QTRY_VERIFY(service.requests().contains(u"usr-001 /api/bootstrap"_s));
        QTest::qWait(700); // the first user's answer arrives now
        QCOMPARE(schoolById(stores, u"sch-nhh"_s)->name, u"Current Payload"_s);
        QVERIFY(user.dataReady());
        QCOMPARE(changes.size(), 0);
    }

    void restoreFailureIsSilent()
    {
        ScriptedService service; // knows nobody: every session request is a 404
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        settings.setValue(u"kitabora.actingUser"_s, u"usr-404"_s);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        QVERIFY(user.restoring());
        ApiClient api(service.baseUrl(), user);
        user.start(api);
        QTRY_VERIFY(!user.restoring());
        QVERIFY(!user.session());
        QVERIFY(!user.error());
        QVERIFY(!settings.contains(u"kitabora.actingUser"_s));
    }
};

} // namespace kitabora

QTEST_MAIN(kitabora::TestUserContext)
#include "tst_usercontext.moc"
