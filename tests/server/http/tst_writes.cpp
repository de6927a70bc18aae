/*
 * Drives the write endpoints of a running SchoolService over HTTP and checks what they answer,
 * what they store and what they record in the audit log. Most tests share a service and client
 * that init() builds afresh on an in-memory database, so the counts of audit rows start from zero.
 * They post a body to the path of one kind of write, then read the bootstrap back to see whether
 * the change arrived. The concurrency test builds its own service on a database that several
 * connections can share, and posts directly through Qt's network classes.
 */
#include "core/academics/assessments.h"
#include "core/academics/grading.h"
#include "core/store/stores.h"
#include "server/http/schoolservice.h"
#include "server/storage/writelog.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

ServiceOptions inMemory() {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    return options;
}

// Only the admission number varies, so a test can find its own student by it. The stream has to
// belong to the class: 4 North goes with Form 4, and a refusal test swaps in 3 North to break the
// pair.
QJsonObject admission(const QString& admissionNo) {
    return {{u"name"_s, u"Achieng Ouma"_s},
            {u"admissionNo"_s, admissionNo},
            {u"gender"_s, u"F"_s},
            {u"className"_s, u"Form 4"_s},
            {u"stream"_s, u"4 North"_s},
            {u"guardianName"_s, u"Tom Ouma"_s},
            {u"guardianPhone"_s, u"0712 000 111"_s},
            {u"guardianRelationship"_s, u"Father"_s}};
}

// A valid scale of three bands starting at 80, 50 and 0. The lowest must reach 0, since a scale
// that stops above it is refused.
QJsonObject grading() {
    return {{u"system"_s, u"8-4-4"_s},
            {u"bands"_s,
             QJsonArray{QJsonObject{{u"grade"_s, u"A"_s}, {u"minScore"_s, 80}, {u"points"_s, 12}},
                        QJsonObject{{u"grade"_s, u"C"_s}, {u"minScore"_s, 50}, {u"points"_s, 6}},
                        QJsonObject{{u"grade"_s, u"E"_s}, {u"minScore"_s, 0}, {u"points"_s, 1}}}}};
}

QJsonArray studentsOf(const QJsonObject& bootstrap) {
    return bootstrap[u"typed"_s][u"students"_s].toArray();
}

// The comparison adds 1 for each match, so a result of 2 reveals a write that was stored twice.
qsizetype countAdmissionNo(const QJsonObject& bootstrap, const QString& number) {
    qsizetype n = 0;
    for (const QJsonValue& s : studentsOf(bootstrap))
        n += s[u"admissionNo"_s].toString() == number;
    return n;
}

} // namespace

class TestWrites : public QObject {
    Q_OBJECT

private:
    // The test's own copy of the demonstration data, used to look up ids. It is separate from the
    // service's database, so the tests depend on the service being seeded with the same ids.
    Stores m_stores = Stores::demonstration();
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

    // first() needs a non-empty list, so the demonstration data must keep at least one formal
    // assessment for sch-nhh.
    QString firstFormalAssessment() const {
        return formalAssessments(m_stores, u"sch-nhh"_s).first().id;
    }
    // Counts the rows of all schools together, so a row written under the wrong school would show
    // up as well.
    qint64 auditRows() const {
        QSqlQuery q(m_service->database()->connection());
        q.exec(u"SELECT COUNT(*) FROM audit_log"_s);
        q.next();
        return q.value(0).toLongLong();
    }
    // A kind other than the two named gets the grading body, so a new kind needs its own branch
    // here before it is added to the table.
    QJsonObject bodyOf(const QString& kind) const {
        if (kind == u"assessments")
            return {{u"id"_s, firstFormalAssessment()}, {u"isLocked"_s, true}};
        if (kind == u"admissions")
            return admission(u"NHH/2026/901"_s);
        return grading();
    }

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row, so no row sees what
    // an earlier one stored.
    void init() {
        m_service = std::make_unique<SchoolService>(inMemory());
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    // The client is released first, while the service it talks to still exists, which reverses the
    // order in init().
    void cleanup() {
        m_client.reset();
        m_service.reset();
    }

    // Who may make each kind of change; every refusal stores nothing.
    void kindsByRole_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        // One line per role with the expected status for the three kinds of write; the loop below
        // turns the six lines into 18 rows. Only the principal may lock or change grading, while
        // the deputy and the administrator may also admit.
        const struct {
            const char* role;
            const char16_t* user;
            int lock, admit, grade;
        } roles[] = {
            {"principal", u"usr-001", 200, 200, 200},     {"deputy", u"usr-002", 403, 200, 403},
            {"teacher", u"usr-003", 403, 403, 403},       {"bursar", u"usr-012", 403, 403, 403},
            {"administrator", u"usr-013", 403, 200, 403}, {"parent", u"usr-021", 403, 403, 403},
        };
        for (const auto& r : roles) {
            const QString user = QString::fromUtf16(r.user);
            QTest::addRow("lock, %s", r.role) << u"assessments"_s << user << r.lock;
            QTest::addRow("admission, %s", r.role) << u"admissions"_s << user << r.admit;
            QTest::addRow("grading, %s", r.role) << u"grading"_s << user << r.grade;
        }
    }
    void kindsByRole() {
        QFETCH(QString, kind);
        QFETCH(QString, user);
        QFETCH(int, status);
        // Taken before the write, as the principal. Comparing whole bodies catches a change
        // anywhere in the bootstrap, but it also requires the service to give identical bytes for
        // unchanged data.
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).body;
        const HttpAnswer answer = m_client->post(u"/api/writes/"_s + kind, user, bodyOf(kind));
        QCOMPARE(answer.status, status);
        // An accepted write leaves exactly one audit row and a refused one leaves none.
        QCOMPARE(auditRows(), status == 200 ? 1 : 0);
        if (status != 200) {
            QCOMPARE(answer.errorCode(), u"forbidden"_s);
            QCOMPARE(m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).body, before);
        }
    }

    // A bad field is named; an unknown kind or another school's record is
    // not found; nothing is stored.
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QJsonObject noName = admission(u"NHH/2026/902"_s);
        noName.remove(u"name"_s);
        QJsonObject wrongStream = admission(u"NHH/2026/903"_s);
        wrongStream.insert(u"stream"_s, u"3 North"_s);
        QJsonObject gapAtZero = grading();
        gapAtZero.insert(u"bands"_s,
                         QJsonArray{QJsonObject{{u"grade"_s, u"A"_s}, {u"minScore"_s, 80}}});
        // Qt's JSON values are copies, so changing the inner object does not touch the outer one.
        // The band is taken out, altered and put back level by level. Index 1 is the band that the
        // expected message names as bands[1].
        QJsonObject badCutoff = grading();
        QJsonArray bands = badCutoff[u"bands"_s].toArray();
        QJsonObject second = bands[1].toObject();
        second.insert(u"minScore"_s, u"fifty"_s);
        bands.replace(1, second);
        badCutoff.insert(u"bands"_s, bands);
        QTest::newRow("missing field")
            << u"admissions"_s << u"usr-001"_s << noName << 400 << u"\"name\" is required"_s;
        QTest::newRow("stream of another class")
            << u"admissions"_s << u"usr-001"_s << wrongStream << 400
            << u"\"stream\" is not a stream of that class"_s;
        QTest::newRow("nested field named") << u"grading"_s << u"usr-001"_s << badCutoff << 400
                                            << u"\"bands[1].minScore\" must be a number"_s;
        // The expected text is computed by the same core function for the same single band, so
        // rewording the rule there does not break this row, while a different rule in the service
        // would.
        QTest::newRow("the editor's own rule")
            << u"grading"_s << u"usr-001"_s << gapAtZero << 400
            << validateGradingBands({{u"A"_s, 80, std::nullopt, {}}});
        // No assessment has the id "x", yet the answer is 400 and not 404: the fields are checked
        // before the record is looked up.
        QTest::newRow("lock with a text flag")
            << u"assessments"_s << u"usr-001"_s
            << QJsonObject{{u"id"_s, u"x"_s}, {u"isLocked"_s, u"yes"_s}} << 400
            << u"\"isLocked\" must be true or false"_s;
        // usr-014 belongs to the other school. The id is real, but the answer is 404 and not 403,
        // the same as for an assessment that does not exist.
        QTest::newRow("another school's assessment")
            << u"assessments"_s << u"usr-014"_s
            << QJsonObject{{u"id"_s, firstFormalAssessment()}, {u"isLocked"_s, true}} << 404
            << u"No such assessment in this school"_s;
        // The body is empty, so the unknown kind has to be refused before any field is asked for.
        // The message repeats the kind from the path.
        QTest::newRow("unknown kind") << u"nothing"_s << u"usr-001"_s << QJsonObject() << 404
                                      << u"No such kind of write: nothing"_s;
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QString, user);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const HttpAnswer answer = m_client->post(u"/api/writes/"_s + kind, user, body);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.json()[u"error"_s][u"message"_s].toString(), message);
        QCOMPARE(auditRows(), 0);
    }

    // A retry of a write that was applied answers the same and stores once.
    void sameWriteIdStoresOnce() {
        // Serialised once and sent as the same bytes both times, as a real retry would be.
        const QByteArray body =
            QJsonDocument(admission(u"NHH/2026/950"_s)).toJson(QJsonDocument::Compact);
        const QList<QPair<QByteArray, QByteArray>> id{{"X-Kitabora-Write-Id", "w-42"}};
        const HttpAnswer first =
            m_client->send("POST", u"/api/writes/admissions"_s, u"usr-001"_s, body, id);
        const HttpAnswer again =
            m_client->send("POST", u"/api/writes/admissions"_s, u"usr-001"_s, body, id);
        QCOMPARE(first.status, 200);
        QCOMPARE(again.status, 200);
        // The answer carries the new student's id, so equality shows that the retry got the first
        // student back and not a second one.
        QCOMPARE(again.json(), first.json());
        const QJsonObject bootstrap = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json();
        QCOMPARE(countAdmissionNo(bootstrap, u"NHH/2026/950"_s), 1);
        QCOMPARE(auditRows(), 1);
        // Another user's write with the same id is a write of its own.
        const HttpAnswer other =
            m_client->send("POST", u"/api/writes/admissions"_s, u"usr-002"_s, body, id);
        QCOMPARE(other.status, 200);
        // Both admissions carry the same number and both are stored: the service does not treat
        // admission numbers as unique, and only the write id, taken together with the user, marks
        // a repeat.
        QCOMPARE(countAdmissionNo(m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json(),
                                  u"NHH/2026/950"_s),
                 2);
    }

    // Two admissions get two ids, numbered from what is stored, and the
    // audit row says who changed what, before and after.
    void admissionsAreNumberedAndAudited() {
        // Two different users of one school write in turn, so the numbering is shown to run per
        // school and not per user.
        const HttpAnswer a =
            m_client->post(u"/api/writes/admissions"_s, u"usr-001"_s, admission(u"A/1"_s));
        const HttpAnswer b =
            m_client->post(u"/api/writes/admissions"_s, u"usr-013"_s, admission(u"A/2"_s));
        const QString first = a.json()[u"student"_s][u"id"_s].toString();
        const QString second = b.json()[u"student"_s][u"id"_s].toString();
        QCOMPARE(first, u"stu-new-sch-nhh-1"_s);
        QCOMPARE(second, u"stu-new-sch-nhh-2"_s);

        QString error;
        // Asks for up to 10 entries, newest first, so first() is the second admission, made by
        // usr-013.
        const auto trail = auditTrail(*m_service->database(), u"sch-nhh"_s, 10, &error);
        QVERIFY2(trail, qPrintable(error));
        QCOMPARE(trail->size(), 2);
        const QJsonObject newest = trail->first().toObject();
        QCOMPARE(newest[u"userId"_s].toString(), u"usr-013"_s);
        QCOMPARE(newest[u"kind"_s].toString(), u"admissions"_s);
        // A record is named by its table and id joined with a colon, here the second student's.
        QCOMPARE(newest[u"records"_s].toArray(), QJsonArray({QJsonValue(u"students:"_s + second)}));
        // An admission creates its record, so there is no earlier state to show.
        QVERIFY(newest[u"before"_s].toObject().isEmpty());
        QCOMPARE(newest[u"after"_s][u"students"_s][0][u"admissionNo"_s].toString(), u"A/2"_s);
        QVERIFY(QDateTime::fromString(newest[u"at"_s].toString(), Qt::ISODateWithMs).isValid());
    }

    // A lock and a grading change show in the next bootstrap.
    void acceptedWritesComeBackWithTheBootstrap() {
        const QString id = firstFormalAssessment();
        QCOMPARE(m_client
                     ->post(u"/api/writes/assessments"_s, u"usr-001"_s,
                            {{u"id"_s, id}, {u"isLocked"_s, true}})
                     .status,
                 200);
        QCOMPARE(m_client->post(u"/api/writes/grading"_s, u"usr-001"_s, grading()).status, 200);
        // Read by another user of the same school, so the changes are shown to be stored for the
        // school and not just echoed to the one who made them.
        const QJsonObject bootstrap = m_client->get(u"/api/bootstrap"_s, u"usr-002"_s).json();
        bool locked = false;
        for (const QJsonValue& a : bootstrap[u"typed"_s][u"assessments"_s].toArray())
            locked = locked || (a[u"id"_s].toString() == id && a[u"isLocked"_s].toBool());
        QVERIFY(locked);
        // grading() has three bands, and the count shows that they replaced the school's earlier
        // scale and were not added to it.
        QCOMPARE(bootstrap[u"typed"_s][u"grading"_s][u"sch-nhh"_s][u"bands"_s].toArray().size(), 3);
    }

    // Writes arriving at once on several connections run on several workers,
    // each with its own connection: every one is stored once, a write sent
    // twice at once is stored once and answered alike, and the school's
    // version rises once per stored write. On PostgreSQL too when
    // KITABORA_TEST_POSTGRES names a test database.
    void concurrentWritesAreEachStoredOnce_data() {
        QTest::addColumn<QString>("database");
        QTest::newRow("SQLite file") << QString();
        // Without the variable the test has a single row and never touches PostgreSQL.
        const QString postgres = qEnvironmentVariable("KITABORA_TEST_POSTGRES");
        if (!postgres.isEmpty())
            QTest::newRow("PostgreSQL") << postgres;
    }

    void concurrentWritesAreEachStoredOnce() {
        QFETCH(QString, database);
        // Declared before the service, so it is destroyed after it: the directory is removed only
        // once the service that uses the file is gone.
        QTemporaryDir folder;
        ServiceOptions options = inMemory();
        // With SQLite, :memory: would give each connection a database of its own, so workers with
        // separate connections need a real file to meet in.
        options.database = database.isEmpty() ? folder.filePath(u"school.sqlite"_s) : database;
        options.workerThreads = 4;
        // This wipes the database the variable names, so it must never point at one whose data
        // matters. The tables of the schema are dropped first and four more by name; a new table
        // outside the schema list has to be added here, or its rows survive into the next run.
        if (!database.isEmpty()) {
            // The test database starts empty: the service seeds it.
            Database scratch(*DatabaseLocation::parse(database, nullptr));
            QString error;
            QVERIFY2(scratch.open(&error), qPrintable(error));
            for (const TableSpec& table : scratch.tables())
                scratch.exec(u"DROP TABLE IF EXISTS "_s + SqlDialect::quoted(table.name), nullptr);
            for (const char16_t* t :
                 {u"service_meta", u"applied_writes", u"audit_log", u"school_versions"})
                scratch.exec(u"DROP TABLE IF EXISTS "_s + QString::fromUtf16(t), nullptr);
        }
        SchoolService service(options);
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QString error;
        // Only the rise is compared later, so the test does not depend on the number a freshly
        // seeded school starts with.
        const std::optional<qint64> versionBefore =
            schoolVersion(*service.database(), u"sch-nhh"_s, &error);
        QVERIFY2(versionBefore, qPrintable(error));

        // Eight hexadecimal digits that differ from run to run keep the write ids and admission
        // numbers from matching those of an earlier run.
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
        constexpr int kWrites = 12;
        QNetworkAccessManager network;
        QList<QNetworkReply*> replies;
        // The bound is inclusive, so 13 requests go out: n runs from 0 to 11 and then returns to
        // 0.
        for (int i = 0; i <= kWrites; ++i) {
            // The last one repeats the first write's id and body.
            const int n = i == kWrites ? 0 : i;
            QUrl url = service.baseUrl();
            url.setPath(u"/api/writes/admissions"_s);
            QNetworkRequest request(url);
            request.setRawHeader("X-Kitabora-User", "usr-001");
            request.setRawHeader("X-Kitabora-Write-Id",
                                 (u"c-"_s + tag + u'-' + QString::number(n)).toLatin1());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            const QJsonObject body = admission(u"C/%1/%2"_s.arg(tag).arg(n));
            // post() returns at once and the loop does not wait, so the requests overlap. Qt sends
            // several to one host in parallel and queues the rest.
            replies << network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        // The macro keeps the event loop running while it waits, which the replies need in order
        // to make progress; a plain blocking loop would never see them finish. It gives up after
        // 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(replies.cbegin(), replies.cend(), [](auto* r) { return r->isFinished(); }),
            60000);
        QSet<QString> ids;
        for (QNetworkReply* reply : std::as_const(replies)) {
            // The repeat must answer 200 as well, not an error about a write already made.
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            ids << QJsonDocument::fromJson(reply->readAll())[u"student"_s][u"id"_s].toString();
            reply->deleteLater();
        }
        // 13 answers give 12 different ids because the set merges the two equal ones.
        QCOMPARE(ids.size(), kWrites); // the repeat was answered with the first one's student

        ServiceClient client(service.baseUrl());
        const QJsonObject bootstrap = client.get(u"/api/bootstrap"_s, u"usr-001"_s).json();
        // Looks for each number by itself, so one lost write and one doubled write cannot cancel
        // out as they would in a total.
        for (int n = 0; n < kWrites; ++n)
            QCOMPARE(countAdmissionNo(bootstrap, u"C/%1/%2"_s.arg(tag).arg(n)), 1);
        const std::optional<qint64> versionAfter =
            schoolVersion(*service.database(), u"sch-nhh"_s, &error);
        QVERIFY2(versionAfter, qPrintable(error));
        // 12 and not 13: the repeated write must leave the version alone, and a lost update
        // between workers would make the rise too small.
        QCOMPARE(*versionAfter - *versionBefore, qint64(kWrites));
    }
};

QTEST_GUILESS_MAIN(TestWrites)
#include "tst_writes.moc"
