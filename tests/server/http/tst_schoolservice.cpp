/*
 * Checks the service as a whole: who gets in, what a session and a bootstrap hold, how refusals
 * look, and what is kept between requests or restarts. Most tests talk to one shared service over
 * HTTP and compare its answers with a local demonstration copy. Tests that need other options, or
 * that disturb the kept answers, start a service of their own. Some change the database directly
 * with SQL, and then the service has to be told to drop its copy, or the school's version raised,
 * before the change can be seen.
 */
#include "core/academics/assessments.h"
#include "core/access/users.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"
#include "server/http/schoolservice.h"
#include "server/storage/writelog.h"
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

// The starting point for every service here; tests that need a host, a key or a database file
// change their own copy. Port 0 asks the system for a free port, so several services can run at
// once.
ServiceOptions inMemory() {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    return options;
}

// Works for any list whose records have a toJson, and keeps their order. Order counts, because
// JSON arrays are equal only when their items stand in the same places.
QJsonArray toArray(const auto& records) {
    QJsonArray array;
    for (const auto& r : records)
        array.append(toJson(r));
    return array;
}

// A record without a text id gives an empty entry instead of being skipped, so the lists still
// differ when one is broken.
QStringList idsOf(const QJsonArray& records) {
    QStringList ids;
    for (const QJsonValue& r : records)
        ids << r[u"id"_s].toString();
    return ids;
}

// Nothing is returned when the assessment is not in the bootstrap, which keeps "missing" apart
// from "unlocked". A plain false would let a lost assessment pass as an unlocked one.
std::optional<bool> lockOf(const QJsonObject& bootstrap, const QString& assessmentId) {
    for (const QJsonValue& a : bootstrap[u"typed"_s][u"assessments"_s].toArray()) {
        if (a[u"id"_s].toString() == assessmentId)
            return a[u"isLocked"_s].toBool();
    }
    return std::nullopt;
}

} // namespace

// The service is shared by the tests and Qt Test runs them in the order they are declared, so a
// change made by one is still there for those after it.
class TestSchoolService : public QObject {
    Q_OBJECT

private:
    // Expected values come from here. It is not touched by writes to the service and so describes
    // the school as it was at the start.
    Stores m_stores = Stores::demonstration();
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

    // Needs the school to have at least one formal assessment. The lock tests use the first one,
    // and the test about teachers' assessments takes the last.
    QString firstAssessment(const QString& schoolId) const {
        return formalAssessments(m_stores, schoolId).first().id;
    }

private Q_SLOTS:
    void initTestCase() {
        m_service = std::make_unique<SchoolService>(inMemory());
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        // The options asked for port 0, so a real number here shows that the service is listening
        // and the base address can be used.
        QVERIFY(m_service->port() != 0);
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
        // One account that is no longer active, changed behind the service's
        // back once it has prepared its schools: what it kept is dropped.
        QVERIFY(m_service->waitUntilPrepared(60000));
        // The service's own connection must be used: an in-memory SQLite database belongs to the
        // connection that opened it, and a second one would see an empty database.
        QSqlQuery q(m_service->database()->connection());
        QVERIFY(q.exec(u"UPDATE app_users SET status = 'invited' WHERE id = 'usr-013'"_s));
        // Without this the account could still be answered from what was prepared, and the
        // "inactive user" row further down would get 200 instead of 401.
        m_service->invalidateSchool(u"sch-nhh"_s);
    }

    // What the service prepares at its start is what it would read afresh,
    // for those who read the whole school and for a view of its own.
    void preparedBootstrapIsTheFreshAnswer_data() {
        QTest::addColumn<QString>("userId");
        QTest::newRow("principal") << u"usr-001"_s;
        QTest::newRow("teacher, without the conduct register") << u"usr-003"_s;
    }
    void preparedBootstrapIsTheFreshAnswer() {
        QFETCH(QString, userId);
        // A new service is needed because the shared one has already dropped its prepared answers
        // for this school.
        SchoolService service(inMemory());
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QVERIFY(service.waitUntilPrepared(60000));
        ServiceClient client(service.baseUrl());
        const HttpAnswer prepared = client.get(u"/api/bootstrap"_s, userId);
        QCOMPARE(prepared.status, 200);
        // Nothing in the data has changed; dropping the kept answer only forces the next request
        // to read the database.
        service.invalidateSchool(u"sch-nhh"_s);
        const HttpAnswer fresh = client.get(u"/api/bootstrap"_s, userId);
        QCOMPARE(fresh.status, 200);
        // Compared as bytes, so even a different order of records or keys between the two ways of
        // building the answer would fail.
        QVERIFY(prepared.body == fresh.body);
    }

    void sessionDescribesTheUsersSchool_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<int>("streams");
        QTest::newRow("principal of the secondary school") << u"usr-001"_s << u"sch-nhh"_s << 8;
        QTest::newRow("class teacher with assignments") << u"usr-003"_s << u"sch-nhh"_s << 8;
        QTest::newRow("parent") << u"usr-021"_s << u"sch-nhh"_s << 8;
        // The cast is needed because the column is declared as int, and Qt Test stops the program
        // when a value of another type is put into it.
        QTest::newRow("principal of the primary school")
            << u"usr-014"_s << u"sch-mpa"_s << int(streamsOf(m_stores, u"sch-mpa"_s).size());
    }

    void sessionDescribesTheUsersSchool() {
        QFETCH(QString, userId);
        QFETCH(QString, schoolId);
        QFETCH(int, streams);
        const HttpAnswer answer = m_client->get(u"/api/session"_s, userId);
        QCOMPARE(answer.status, 200);
        const QJsonObject session = answer.json();
        // The user and the school must be in the local copy, as both lookups are followed without
        // a check. The expected objects go through the same toJson, so this tests the content and
        // not the format.
        QCOMPARE(session[u"user"_s].toObject(), toJson(*userById(m_stores, userId)));
        QCOMPARE(session[u"school"_s].toObject(), toJson(*schoolById(m_stores, schoolId)));
        QCOMPARE(session[u"settings"_s].toObject(), toJson(schoolSettings(m_stores, schoolId)));
        QCOMPARE(session[u"streams"_s].toArray().size(), streams);
        // The count alone would accept eight wrong streams, so the records are compared one by one
        // as well.
        QCOMPARE(session[u"streams"_s].toArray(), toArray(streamsOf(m_stores, schoolId)));
    }

    void refusedRequestsCarryTheEnvelope_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("user"); // "" sends no header
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        const QString nhhAssessment = firstAssessment(u"sch-nhh"_s);
        const QString mpaAssessment = firstAssessment(u"sch-mpa"_s);
        // A valid request to lock, so rows that use it are refused because of the user or the
        // assessment and not because of the body.
        auto lock = [](const QString& id) {
            return QJsonDocument(QJsonObject{{u"id"_s, id}, {u"isLocked"_s, true}}).toJson();
        };
        const QString writes = u"/api/writes/assessments"_s;

        QTest::newRow("no user header") << QByteArray("GET") << u"/api/session"_s << QString()
                                        << QByteArray() << 401 << u"unauthenticated"_s;
        QTest::newRow("unknown user") << QByteArray("GET") << u"/api/session"_s << u"usr-999"_s
                                      << QByteArray() << 401 << u"unauthenticated"_s;
        // Relies on the account switched to "invited" when the tests started.
        QTest::newRow("inactive user") << QByteArray("GET") << u"/api/bootstrap"_s << u"usr-013"_s
                                       << QByteArray() << 401 << u"unauthenticated"_s;
        QTest::newRow("unknown path") << QByteArray("GET") << u"/api/nothing-here"_s << u"usr-001"_s
                                      << QByteArray() << 404 << u"not_found"_s;
        // The same path gives 404 to a known user. Without a user it gives 401, so a stranger does
        // not learn which paths exist.
        QTest::newRow("unknown path, no user")
            << QByteArray("GET") << u"/api/nothing-here"_s << QString() << QByteArray() << 401
            << u"unauthenticated"_s;
        QTest::newRow("POST to the session")
            << QByteArray("POST") << u"/api/session"_s << u"usr-001"_s << QByteArray("{}") << 405
            << u"method_not_allowed"_s;
        QTest::newRow("GET on a write") << QByteArray("GET") << writes << u"usr-001"_s
                                        << QByteArray() << 405 << u"method_not_allowed"_s;
        QTest::newRow("DELETE on the bootstrap")
            << QByteArray("DELETE") << u"/api/bootstrap"_s << u"usr-001"_s << QByteArray() << 405
            << u"method_not_allowed"_s;
        QTest::newRow("malformed JSON") << QByteArray("POST") << writes << u"usr-001"_s
                                        << QByteArray("{\"id\": ") << 400 << u"bad_request"_s;
        QTest::newRow("body not an object") << QByteArray("POST") << writes << u"usr-001"_s
                                            << QByteArray("[1, 2]") << 400 << u"bad_request"_s;
        // The word "true" as a text is not taken for a boolean.
        QTest::newRow("lock given as text")
            << QByteArray("POST") << writes << u"usr-001"_s
            << QJsonDocument(QJsonObject{{u"id"_s, nhhAssessment}, {u"isLocked"_s, u"true"_s}})
                   .toJson()
            << 400 << u"bad_request"_s;
        QTest::newRow("id given as number")
            << QByteArray("POST") << writes << u"usr-001"_s
            << QByteArray("{\"id\": 7, \"isLocked\": true}") << 400 << u"bad_request"_s;
        QTest::newRow("lock missing")
            << QByteArray("POST") << writes << u"usr-001"_s
            << QJsonDocument(QJsonObject{{u"id"_s, nhhAssessment}}).toJson() << 400
            << u"bad_request"_s;
        // 1048576 spaces are just within the limit, so the body is read and then fails as JSON:
        // 400. One byte more, in the next row, is refused for its size with 413.
        QTest::newRow("body of exactly 1 MiB is read")
            << QByteArray("POST") << writes << u"usr-001"_s << QByteArray(1024 * 1024, ' ') << 400
            << u"bad_request"_s;
        QTest::newRow("body over 1 MiB")
            << QByteArray("POST") << writes << u"usr-001"_s << QByteArray(1024 * 1024 + 1, ' ')
            << 413 << u"payload_too_large"_s;
        QTest::newRow("teacher locks") << QByteArray("POST") << writes << u"usr-003"_s
                                       << lock(nhhAssessment) << 403 << u"forbidden"_s;
        QTest::newRow("deputy locks") << QByteArray("POST") << writes << u"usr-002"_s
                                      << lock(nhhAssessment) << 403 << u"forbidden"_s;
        QTest::newRow("parent locks") << QByteArray("POST") << writes << u"usr-021"_s
                                      << lock(nhhAssessment) << 403 << u"forbidden"_s;
        QTest::newRow("unknown assessment") << QByteArray("POST") << writes << u"usr-001"_s
                                            << lock(u"ass-none"_s) << 404 << u"not_found"_s;
        // The principal may lock assessments, but this one is not in their school, so it counts as
        // not found and not as forbidden.
        QTest::newRow("another school's assessment")
            << QByteArray("POST") << writes << u"usr-001"_s << lock(mpaAssessment) << 404
            << u"not_found"_s;
        QTest::newRow("another school's principal") << QByteArray("POST") << writes << u"usr-014"_s
                                                    << lock(nhhAssessment) << 404 << u"not_found"_s;
    }

    void refusedRequestsCarryTheEnvelope() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, user);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Read in each row, since the shared service may have been changed by earlier tests.
        const QJsonObject before = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json();

        // An empty user in the row becomes no header at all, which is a different request from a
        // header with an empty value.
        const HttpAnswer answer =
            m_client->send(method, path, user.isEmpty() ? std::nullopt : std::optional(user), body);
        QCOMPARE(answer.status, status);
        // Refusals are JSON like any other answer, even when the request itself was not.
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        QCOMPARE(answer.errorCode(), code);
        QVERIFY(!answer.errorMessage().isEmpty());
        // HTTP asks that a 405 say which methods are allowed, in the Allow header.
        if (status == 405)
            QVERIFY(!answer.allow.isEmpty());
        // A refused request changes nothing.
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json(), before);
    }

    void bootstrapCarriesEveryCollection() {
        const HttpAnswer answer = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s);
        QCOMPARE(answer.status, 200);
        const QJsonObject typed = answer.json()[u"typed"_s].toObject();
        const QJsonObject raw = answer.json()[u"raw"_s].toObject();

        QStringList typedNames;
        QStringList rawNames;
        for (const TableDescription& table : bootstrapTables()) {
            // Typed collections are listed under their member name, raw ones under the name of the
            // table. Only the raw ones go on to the check of their columns.
            if (table.section != Section::Raw) {
                typedNames << table.member;
                continue;
            }
            rawNames << table.table;
            for (const QJsonValue& row : raw[table.table].toArray()) {
                // A JSON object gives its keys in sorted order, so the columns are sorted before
                // they are compared. A column too many fails just as one too few does.
                QStringList columns = table.columnNames();
                columns.sort();
                QCOMPARE(row.toObject().keys(), columns);
            }
        }
        // The same sorting for the names of the collections. Comparing whole lists also catches a
        // collection that was left out, which the loop above would pass over as an empty table.
        typedNames.sort();
        QCOMPARE(typed.keys(), typedNames);
        rawNames.sort();
        QCOMPARE(raw.keys(), rawNames);

        const QList<Student> students = studentsOf(m_stores, u"sch-nhh"_s);
        QVERIFY(students.size() > 11); // the synthesised students are materialised too
        // Compares ids in order and not whole records, which is enough to show that no student is
        // lost, added or moved.
        QCOMPARE(idsOf(typed[u"students"_s].toArray()), idsOf(toArray(students)));
        QCOMPARE(idsOf(typed[u"staff"_s].toArray()),
                 idsOf(toArray(staffOf(m_stores, u"sch-nhh"_s))));
    }

    void parentBootstrapIsScoped() {
        // The principal's bootstrap is the yardstick for the parent's.
        const QJsonObject full = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json();
        const HttpAnswer answer = m_client->get(u"/api/bootstrap"_s, u"usr-021"_s);
        QCOMPARE(answer.status, 200);
        const QJsonObject parent = answer.json();

        // Collections that a parent gets in full, exactly as the principal does. Any name not
        // listed here must be limited to the parent's own rows or be empty, so a new collection
        // fails this test until someone decides which it is.
        const QStringList shared{u"schools"_s,     u"academicYears"_s, u"terms"_s,   u"campuses"_s,
                                 u"departments"_s, u"classes"_s,       u"streams"_s, u"settings"_s,
                                 u"grading"_s,     u"announcements"_s};
        for (const QString& section : {u"typed"_s, u"raw"_s}) {
            const QJsonObject mine = parent[section].toObject();
            const QJsonObject all = full[section].toObject();
            // The parent's answer has every collection, even those that are empty for them, so the
            // shape does not depend on the role.
            QCOMPARE(mine.keys(), all.keys());
            for (auto it = mine.begin(); it != mine.end(); ++it) {
                const QString& name = it.key();
                if (shared.contains(name)) {
                    QCOMPARE(it.value(), all[name]);
                } else if (name == u"app_users" || name == u"user_assignments") {
                    // An account names its user in id, an assignment in user_id.
                    const QString column = name == u"app_users" ? u"id"_s : u"user_id"_s;
                    // Checked first, because the loop over the rows would pass on an empty list.
                    QVERIFY(!it.value().toArray().isEmpty());
                    for (const QJsonValue& row : it.value().toArray())
                        QCOMPARE(row[column].toString(), u"usr-021"_s);
                } else {
                    // Collections may be arrays or objects, and each kind has its own test for
                    // being empty.
                    const bool empty = it.value().isArray() ? it.value().toArray().isEmpty()
                                                            : it.value().toObject().isEmpty();
                    QVERIFY2(empty, qPrintable(name));
                }
            }
        }
        // The loop proved that the rows are the parent's own; the count proves that none of them
        // is missing.
        QCOMPARE(parent[u"raw"_s][u"user_assignments"_s].toArray().size(),
                 userById(m_stores, u"usr-021"_s)->assignments.size());
    }

    void principalLockIsStored_data() {
        QTest::addColumn<bool>("locked");
        // The three rows act on the same assessment in turn. Whether it starts locked or not,
        // going on, off and on again makes at least two real changes.
        QTest::newRow("lock") << true;
        QTest::newRow("unlock") << false;
        QTest::newRow("lock again") << true;
    }

    void principalLockIsStored() {
        QFETCH(bool, locked);
        const QString id = firstAssessment(u"sch-nhh"_s);
        const HttpAnswer answer = m_client->post(u"/api/writes/assessments"_s, u"usr-001"_s,
                                                 {{u"id"_s, id}, {u"isLocked"_s, locked}});
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json(), QJsonObject({{u"ok"_s, true}}));
        // Looked up in a fresh bootstrap, since the answer to the write says only that it went
        // well. An assessment that is missing from it is not equal to either value.
        QCOMPARE(lockOf(m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json(), id), locked);
        // The other school's copy of the same kind of record is untouched.
        const QString other = firstAssessment(u"sch-mpa"_s);
        QCOMPARE(lockOf(m_client->get(u"/api/bootstrap"_s, u"usr-014"_s).json(), other),
                 formalAssessments(m_stores, u"sch-mpa"_s).first().isLocked);
    }

    void teacherCreatedAssessmentHasNoSchoolLock() {
        // The last assessment is used so that the rows above, which work on the first, are not
        // disturbed.
        const QString id = formalAssessments(m_stores, u"sch-nhh"_s).last().id;
        QSqlQuery q(m_service->database()->connection());
        // The assessment is handed to a staff member directly in the database, which makes it one
        // that a teacher created.
        q.prepare(u"UPDATE assessments SET created_by = 'stf-003' WHERE id = ?"_s);
        q.addBindValue(id);
        QVERIFY(q.exec());
        // A change made behind the service's back is seen once it lets go of its copy.
        m_service->states().forget(u"sch-nhh"_s);
        const QJsonObject before = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json();
        // Asks for the opposite of the present state. If the lock is off, it asks for on and must
        // still find it off afterwards; asking for the state it already has would hide a write
        // that went through.
        const HttpAnswer answer =
            m_client->post(u"/api/writes/assessments"_s, u"usr-001"_s,
                           {{u"id"_s, id}, {u"isLocked"_s, !*lockOf(before, id)}});
        // The principal may lock and the assessment is in their school, so this is neither 403 nor
        // 404 but a conflict with who created it.
        QCOMPARE(answer.status, 409);
        QCOMPARE(answer.errorCode(), u"conflict"_s);
        QCOMPARE(lockOf(m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json(), id),
                 lockOf(before, id));
    }

    void accessKeyIsRequiredWhenConfigured_data() {
        QTest::addColumn<QByteArray>("offered"); // empty sends no key
        QTest::addColumn<int>("status");
        QTest::newRow("right key") << QByteArray("correct horse battery staple") << 200;
        QTest::newRow("no key") << QByteArray() << 401;
        // One character longer than the right key, while the next row is a shorter beginning of
        // it. Both must fail, so the whole key has to be compared and not just the part the two
        // have in common.
        QTest::newRow("wrong key") << QByteArray("correct horse battery stapler") << 401;
        QTest::newRow("prefix of the key") << QByteArray("correct horse") << 401;
    }

    void accessKeyIsRequiredWhenConfigured() {
        QFETCH(QByteArray, offered);
        QFETCH(int, status);
        ServiceOptions options = inMemory();
        // The shared service has no key, so this needs one of its own.
        options.accessKey = "correct horse battery staple";
        SchoolService service(options);
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        ServiceClient client(service.baseUrl());
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!offered.isEmpty())
            headers.append({"X-Kitabora-Access-Key", offered});
        // A valid user is named in every row, so a 401 is about the access key and not about the
        // user.
        const HttpAnswer answer = client.send("GET", u"/api/session"_s, u"usr-001"_s, {}, headers);
        QCOMPARE(answer.status, status);
        if (status == 401)
            QCOMPARE(answer.errorCode(), u"unauthenticated"_s);
    }

    void listenOffLoopbackNeedsTlsAndKey_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("starts");
        QTest::newRow("IPv4 loopback") << u"127.0.0.1"_s << false << true;
        QTest::newRow("localhost") << u"localhost"_s << false << true;
        QTest::newRow("IPv6 loopback") << u"::1"_s << false << true;
        QTest::newRow("every interface") << u"0.0.0.0"_s << false << false;
        // A key alone is not enough off the loopback; without TLS it would cross the network in
        // the clear.
        QTest::newRow("every interface with a key but no TLS") << u"0.0.0.0"_s << true << false;
        // The machine running the test need not have this address. The error must still speak of
        // TLS, so the options are checked before the service tries to listen.
        QTest::newRow("LAN address") << u"192.168.1.10"_s << false << false;
        QTest::newRow("IPv6 any") << u"::"_s << true << false;
    }

    void listenOffLoopbackNeedsTlsAndKey() {
        QFETCH(QString, host);
        QFETCH(bool, withKey);
        QFETCH(bool, starts);
        ServiceOptions options = inMemory();
        options.host = host;
        if (withKey)
            options.accessKey = "a key";
        SchoolService service(options);
        const bool started = service.start();
        // Skips only when the machine could not open the address. If the service refused ::1 for
        // lack of TLS, the message would differ and the comparison below would fail as it should.
        if (host == u"::1" && !started && service.errorString().startsWith(u"Cannot listen"))
            QSKIP("No IPv6 loopback on this machine");
        QCOMPARE(started, starts);
        if (!starts) {
            QVERIFY(service.errorString().contains(u"TLS"_s) ||
                    service.errorString().contains(u"HTTPS"_s));
            // A service that refused to start must not have taken a port.
            QCOMPARE(service.port(), quint16(0));
        }
    }

    // Accounts and session answers are kept between requests under their
    // school's version: a change made by another process on the same
    // database is seen as soon as it raises the version, and not before.
    void keptAccountsAndSessionsFollowTheSchoolsVersion() {
        SchoolService service(inMemory());
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        ServiceClient client(service.baseUrl());
        // These two requests fill what is kept: one session to compare later, and one account that
        // is about to be switched off.
        const QJsonObject before = client.get(u"/api/session"_s, u"usr-001"_s).json();
        QCOMPARE(client.get(u"/api/session"_s, u"usr-002"_s).status, 200);

        // Writing through the database stands in for another process, because the service is not
        // told of it.
        Database& database = *service.database();
        QSqlQuery q(database.connection());
        QVERIFY(q.exec(u"UPDATE app_users SET status = 'invited' WHERE id = 'usr-002'"_s));
        // Turns the setting to its opposite whatever it was: 1 - 0 gives 1, and 1 - 1 gives 0.
        QVERIFY(q.exec(u"UPDATE school_settings SET boarding_enabled = "
                       u"1 - boarding_enabled WHERE school_id = 'sch-nhh'"_s));
        // The version has not moved, so the session is still the kept one, without the new
        // setting.
        QCOMPARE(client.get(u"/api/session"_s, u"usr-001"_s).json(), before);

        QString error;
        // Raising the version makes both kept kinds out of date at once: the account is refused
        // and the session shows the changed setting.
        QVERIFY2(raiseSchoolVersion(database, u"sch-nhh"_s, &error), qPrintable(error));
        QCOMPARE(client.get(u"/api/session"_s, u"usr-002"_s).status, 401);
        const QJsonObject after = client.get(u"/api/session"_s, u"usr-001"_s).json();
        QCOMPARE(after[u"settings"_s][u"boardingEnabled"_s].toBool(),
                 !before[u"settings"_s][u"boardingEnabled"_s].toBool());
        // Only the setting was changed for this user, so the account part must come back as it
        // was.
        QCOMPARE(after[u"user"_s], before[u"user"_s]);
        // Another school's accounts were never touched.
        QCOMPARE(client.get(u"/api/session"_s, u"usr-014"_s).status, 200);
    }

    void databaseFileKeepsWritesAcrossRestarts() {
        // Declared before the services so that it is destroyed after them, and the folder is
        // removed only once the database file is closed.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ServiceOptions options = inMemory();
        options.database = dir.filePath(u"school.sqlite"_s);
        const QString id = firstAssessment(u"sch-nhh"_s);
        // The opposite of the starting value. If the restart filled the database again, the old
        // value would come back and the comparison at the end would fail.
        const bool locked = !formalAssessments(m_stores, u"sch-nhh"_s).first().isLocked;
        {
            // The inner block ends the first service, and with it its hold on the file, before the
            // second one opens the same file.
            SchoolService first(options);
            QVERIFY2(first.start(), qPrintable(first.errorString()));
            ServiceClient client(first.baseUrl());
            QCOMPARE(client
                         .post(u"/api/writes/assessments"_s, u"usr-001"_s,
                               {{u"id"_s, id}, {u"isLocked"_s, locked}})
                         .status,
                     200);
        }
        // The same options, so the only thing passed on from the first run is the file.
        SchoolService second(options);
        QVERIFY2(second.start(), qPrintable(second.errorString()));
        ServiceClient client(second.baseUrl());
        const QJsonObject bootstrap = client.get(u"/api/bootstrap"_s, u"usr-001"_s).json();
        QCOMPARE(lockOf(bootstrap, id), locked);
        // Seeded once: a restart adds no second copy of the school.
        QCOMPARE(bootstrap[u"raw"_s][u"app_users"_s].toArray().size(),
                 usersOf(m_stores, u"sch-nhh"_s).size());
    }
};

QTEST_GUILESS_MAIN(TestSchoolService)
#include "tst_schoolservice.moc"
