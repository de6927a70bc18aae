/*
 * Drives the sign-in life cycle of UserContext against a fake service: the session request, the
 * bootstrap that fills the stores, then logout, cancelling and the restore at start. Two table
 * tests first check pieces alone, the parsing of a session answer and the storage of the acting
 * user's id. The other tests share one set-up: settings in a temporary ini file, demonstration
 * stores, a UserContext over both and an ApiClient tied to it by start. Service answers arrive
 * through the event loop, so their effects are awaited with the QTRY macros.
 */
#include "client/api/apiclient.h"
#include "client/session/actinguserstore.h"
#include "client/session/schoolcontext.h"
#include "client/session/session.h"
#include "client/session/usercontext.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "tests/client/support/sessionanswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kitabora {

using testing::FakeService;
using testing::sessionAnswer;

namespace {

// The school's real bootstrap answer with the school renamed, so a test can
// tell whose payload reached the stores.
QJsonObject bootstrapNaming(const QString& schoolId, const QString& name) {
    // Renames in a copy of its own, so the new name can reach the stores under test only through a
    // bootstrap answer.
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
    void sessionAnswers_data() {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("problem");
        // An empty drop matches no key of the answer, so nothing is removed.
        QTest::newRow("complete answer") << QString() << true << QString();
        QTest::newRow("without school")
            << u"school"_s << false << u"The session answer names no school"_s;
        QTest::newRow("without user")
            << u"user"_s << false << u"The session answer names no user"_s;
        QTest::newRow("without settings uses the defaults") << u"settings"_s << true << QString();
        QTest::newRow("without streams") << u"streams"_s << true << QString();
    }

    void sessionAnswers() {
        QFETCH(QString, drop);
        QFETCH(bool, accepted);
        QFETCH(QString, problem);
        Stores stores = Stores::demonstration();
        QJsonObject answer = sessionAnswer(stores, u"usr-003"_s);
        answer.remove(drop);
        QString error;
        const auto session = sessionFromJson(answer, &error);
        QCOMPARE(session.has_value(), accepted);
        // The accepted rows expect an empty text, so a successful parse must leave error as it
        // was.
        QCOMPARE(error, problem);
        if (!session)
            return;
        QCOMPARE(session->user.id, u"usr-003"_s);
        QCOMPARE(session->user.assignments.size(),
                 userById(stores, u"usr-003"_s)->assignments.size());
        QCOMPARE(session->school.id, u"sch-nhh"_s);
        // Only the row that drops the streams may give an empty list, so the other accepted rows
        // also prove that the school's streams come through the parse.
        QCOMPARE(session->streams.isEmpty(), drop == u"streams");
        // The default is a parent portal that is off.
        if (drop == u"settings")
            QVERIFY(!session->settings.parentPortalEnabled);
    }

    void actingUserStorage_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("nothing stored") << QVariant() << QString();
        QTest::newRow("an id") << QVariant(u"usr-004"_s) << u"usr-004"_s;
        QTest::newRow("blank counts as absent") << QVariant(u"  "_s) << QString();
    }

    void actingUserStorage() {
        QFETCH(QVariant, stored);
        QFETCH(QString, read);
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        // An invalid QVariant stands for a key that was never written, which is a different case
        // from a key holding blanks.
        if (stored.isValid())
            settings.setValue(u"kitabora.actingUser"_s, stored);
        ActingUserStore store(settings);
        // value_or turns an absent id into the empty string the table expects, so "nothing stored"
        // and two spaces must read alike.
        QCOMPARE(store.read().value_or(QString()), read);
        store.write(u"usr-001"_s);
        // QSettings objects on the same file share their state within a process, so this proves
        // the key and the value, not that the file has already been written to disk.
        QCOMPARE(QSettings(dir.filePath(u"s.ini"_s), QSettings::IniFormat)
                     .value(u"kitabora.actingUser"_s)
                     .toString(),
                 u"usr-001"_s);
        store.remove();
        QVERIFY(!store.read());
    }

    void sessionWithoutSchoolFailsSignIn() {
        FakeService service;
        Stores reference = Stores::demonstration();
        QJsonObject answer = sessionAnswer(reference, u"usr-001"_s);
        answer.remove(u"school"_s);
        service.answer(u"usr-001"_s, u"/api/session"_s, FakeService::Answer::json(answer));

        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        ApiClient api(service.baseUrl(), user);
        // The client is built with the context, so the context cannot receive the client in its
        // constructor; it gets it here, before the first login.
        user.start(api);

        // The outer optional tells whether the callback has run, the inner one whether it was
        // given a user. A failed sign-in is therefore outer set and inner empty, while an outer
        // one still empty means no outcome yet.
        std::optional<std::optional<AppUser>> outcome;
        user.login(u"usr-001"_s, [&outcome](const std::optional<AppUser>& u) { outcome = u; });
        QCOMPARE(user.actingUserId(),
                 std::optional<QString>(u"usr-001"_s)); // named before the request
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->has_value());
        QVERIFY(!user.session());
        QVERIFY(user.error());
        QCOMPARE(user.error()->message, u"The session answer names no school"_s);
        // A failed sign-in takes back the id it had named, both in memory and in the settings, so
        // the next start finds nothing to restore.
        QVERIFY(!user.actingUserId());
        QVERIFY(!settings.contains(u"kitabora.actingUser"_s));
        // No session, so no bootstrap was asked for.
        QCOMPARE(service.requestLog(), QStringList{u"usr-001 /api/session"_s});
    }

    void signInStoresSettingsAndLoadsData() {
        FakeService service;
        Stores reference = Stores::demonstration();
        QJsonObject answer = sessionAnswer(reference, u"usr-014"_s);
        QJsonObject settingsJson = answer.value(u"settings"_s).toObject();
        settingsJson.insert(u"parentPortalEnabled"_s, true);
        answer.insert(u"settings"_s, settingsJson);
        service.answer(u"usr-014"_s, u"/api/session"_s, FakeService::Answer::json(answer));
        // The delay of 300 ms holds the data back, so the checks below can see the state in
        // between: session there, settings stored, dataReady still false.
        service.answer(
            u"usr-014"_s, u"/api/bootstrap"_s,
            FakeService::Answer::json(bootstrapNaming(u"sch-mpa"_s, u"Renamed Academy"_s))
                .after(300));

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
        // The session narrows the list to the user's own school; after the logout below it is the
        // full list of the stores again.
        QCOMPARE(school.schools().size(), 1);
        school.setSchoolId(u"sch-nhh"_s); // ignored while the session names a school
        QCOMPARE(school.school().id, u"sch-mpa"_s);
        QVERIFY(!user.dataReady());
        QTRY_VERIFY(user.dataReady());
        // The local stores began as plain demonstration data, so this name can only have come from
        // the bootstrap answer.
        QCOMPARE(schoolById(stores, u"sch-mpa"_s)->name, u"Renamed Academy"_s);

        user.logout();
        QVERIFY(!user.dataReady());
        QCOMPARE(school.schools().size(), kitabora::schools(stores).size());
    }

    void supersededLoadIsIgnored() {
        FakeService service;
        Stores reference = Stores::demonstration();
        service.answer(u"usr-001"_s, u"/api/session"_s,
                       FakeService::Answer::json(sessionAnswer(reference, u"usr-001"_s)));
        // Both users load the same school, so a late payload of the first would overwrite the name
        // brought by the second. The 400 ms let the second user's undelayed answers get in ahead
        // of it.
        service.answer(
            u"usr-001"_s, u"/api/bootstrap"_s,
            FakeService::Answer::json(bootstrapNaming(u"sch-nhh"_s, u"Late Payload"_s)).after(400));
        service.answer(u"usr-002"_s, u"/api/session"_s,
                       FakeService::Answer::json(sessionAnswer(reference, u"usr-002"_s)));
        service.answer(
            u"usr-002"_s, u"/api/bootstrap"_s,
            FakeService::Answer::json(bootstrapNaming(u"sch-nhh"_s, u"Current Payload"_s)));

        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        ApiClient api(service.baseUrl(), user);
        user.start(api);

        user.login(u"usr-001"_s);
        // The bootstrap is asked for once the session is there. Logging out before that would
        // leave no late answer, and the test would prove nothing.
        QTRY_VERIFY(user.session());
        user.logout();
        user.login(u"usr-002"_s);
        QTRY_VERIFY(user.dataReady());
        QCOMPARE(user.user()->id, u"usr-002"_s);
        // The spy starts after the second user's data is ready, so it counts just what the late
        // answer sets off, which must be nothing.
        QSignalSpy changes(&user, &UserContext::changed);
        QVERIFY(service.requestLog().contains(u"usr-001 /api/bootstrap"_s));
        // The first user's late answer arrives and is dealt with.
        QCOMPARE(api.requestsInFlight(), 1);
        QTRY_COMPARE(api.requestsInFlight(), 0);
        // Session and bootstrap of each user, and the marks agreement of the second.
        QCOMPARE(service.answered(), 5);
        QCOMPARE(schoolById(stores, u"sch-nhh"_s)->name, u"Current Payload"_s);
        QVERIFY(user.dataReady());
        QCOMPARE(changes.size(), 0);
    }

    void cancelledSignInLeavesWhoeverWasSignedIn_data() {
        QTest::addColumn<QString>("before"); // empty: nobody
        QTest::newRow("nobody signed in") << QString();
        QTest::newRow("someone signed in") << u"usr-001"_s;
    }

    void cancelledSignInLeavesWhoeverWasSignedIn() {
        QFETCH(QString, before);
        FakeService service;
        Stores reference = Stores::demonstration();
        service.answer(u"usr-001"_s, u"/api/session"_s,
                       FakeService::Answer::json(sessionAnswer(reference, u"usr-001"_s)));
        // The session request of usr-002 stays open, so the sign-in is still pending when
        // cancelLogin is called.
        service.answer(u"usr-002"_s, u"/api/session"_s, FakeService::Answer::never());

        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        ApiClient api(service.baseUrl(), user);
        user.start(api);
        if (!before.isEmpty()) {
            user.login(before);
            // No bootstrap answer is set up for usr-001, so dataReady here follows a load that
            // failed. Waiting for it means the first sign-in has run its course before the second
            // begins.
            QTRY_VERIFY(user.dataReady());
        }

        std::optional<std::optional<AppUser>> outcome;
        user.login(u"usr-002"_s, [&outcome](const std::optional<AppUser>& u) { outcome = u; });
        QVERIFY(user.signingIn());
        // The request has to reach the service first, so that the cancel meets one under way. The
        // spy is created after this wait and so leaves out the changes that login itself makes.
        QTRY_VERIFY(service.requestLog().contains(u"usr-002 /api/session"_s));
        QSignalSpy changes(&user, &UserContext::changed);
        user.cancelLogin();
        QVERIFY(!user.signingIn());
        QVERIFY(outcome.has_value() &&
                !outcome->has_value()); // told at once, as a sign-in without a user
        QVERIFY(!user.error());
        QCOMPARE(changes.size(), 1);
        // Cancelling goes back to the state before the login: nobody for an empty before,
        // otherwise usr-001, and that in the context as well as in the stored setting.
        const std::optional<QString> acting =
            before.isEmpty() ? std::nullopt : std::optional<QString>(before);
        QCOMPARE(user.actingUserId(), acting);
        QCOMPARE(ActingUserStore(settings).read(), acting);
        QCOMPARE(user.user() ? user.user()->id : QString(), before);
        user.cancelLogin(); // nothing pending: nothing happens
        QCOMPARE(changes.size(), 1);
    }

    void restoreFailureIsSilent() {
        FakeService service; // knows nobody: every session request is a 404
        QTemporaryDir dir;
        QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
        // Must be stored before the context is built, because restoring() is already true below,
        // ahead of start.
        settings.setValue(u"kitabora.actingUser"_s, u"usr-404"_s);
        Stores stores = Stores::demonstration();
        UserContext user(stores, settings);
        QVERIFY(user.restoring());
        ApiClient api(service.baseUrl(), user);
        user.start(api);
        QTRY_VERIFY(!user.restoring());
        QVERIFY(!user.session());
        // A failed login reports an error, but a failed restore stays quiet and just forgets the
        // id, since nobody asked to sign in.
        QVERIFY(!user.error());
        QVERIFY(!settings.contains(u"kitabora.actingUser"_s));
    }
};

} // namespace kitabora

QTEST_MAIN(kitabora::TestUserContext)
#include "tst_usercontext.moc"
