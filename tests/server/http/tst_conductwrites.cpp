// Conduct changes through the service: who may log, resolve and mark a
// notice sent, what is refused, how ids are numbered, and who reads the
// register in the bootstrap.

#include "core/access/access.h"
#include "core/access/users.h"
#include "core/people/students.h"
#include "core/store/stores.h"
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

// The school that kStudent and the teachers are looked up in; usr-014 serves as the outsider to
// it.
const QString kNhh = u"sch-nhh"_s;
const QString kStudent = u"stu-001"_s; // 4 North

// The database is a parameter because the restart test needs a file; the other tests pass
// :memory:. Port 0 takes any free port.
ServiceOptions optionsFor(const QString& database) {
    ServiceOptions options;
    options.port = 0;
    options.database = database;
    return options;
}

// A valid, open incident with the parent notice requested, so it can be both resolved and sent.
// The spaces around the description are deliberate: a later test expects them trimmed. Tests copy
// this body and override single fields with insert().
QJsonObject incident(const QString& studentId = kStudent) {
    return {{u"studentId"_s, studentId},
            {u"kind"_s, u"incident"_s},
            {u"date"_s, u"2026-08-10"_s},
            {u"category"_s, u"Lateness"_s},
            {u"description"_s, u"  Late for the first lesson.  "_s},
            {u"action"_s, u"Warned"_s},
            {u"notifyParent"_s, true}};
}

// Bootstrap rows use column names such as parent_notified_at, while answers to writes use
// parentNotifiedAt; checks must use the spelling of their source. A missing key gives an empty
// array.
QJsonArray conductRows(const QJsonObject& bootstrap) {
    return bootstrap[u"raw"_s][u"conduct_records"_s].toArray();
}

// Gives nothing when the user's bootstrap lacks the record. Callers that dereference the result at
// once read as the principal and ask for a record just logged.
std::optional<QJsonObject> rowWithId(const QJsonObject& bootstrap, const QString& id) {
    for (const QJsonValue& row : conductRows(bootstrap))
        if (row[u"id"_s].toString() == id)
            return row.toObject();
    return std::nullopt;
}

// The demonstration teachers whose rights on the student are as asked, found
// in the data the service is seeded from, so the table does not depend on
// how teaching allocations are derived.
QString teacherWith(bool view, bool resolve) {
    // Evaluates the core access functions for each teacher and returns the first whose view and
    // resolve rights both equal the request. No match gives an empty id, which
    // demonstrationTeachersCoverEveryCase() guards against.
    const Stores stores = Stores::demonstration();
    const Student student = *studentById(stores, kNhh, kStudent);
    for (const AppUser& u : usersOf(stores, kNhh))
        if (u.role == u"teacher" && canViewConduct(stores, &u, student) == view &&
            canResolveConduct(stores, &u, student) == resolve)
            return u.id;
    return QString();
}

} // namespace

class TestConductWrites : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the client goes before the service it talks to,
    // as in cleanup().
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

    // Calling this twice with the same file acts as a restart. The assignment destroys the old
    // service before start() runs on the new one, so the two never serve side by side.
    void startService(const QString& database) {
        m_client.reset();
        m_service = std::make_unique<SchoolService>(optionsFor(database));
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    // Reads the table directly from the service's connection, which is the only way to see an
    // in-memory database. Tests compare counts before and after a write to show whether it was
    // recorded.
    qint64 auditRows() const {
        QSqlQuery q(m_service->database()->connection());
        q.exec(u"SELECT COUNT(*) FROM audit_log"_s);
        q.next();
        return q.value(0).toLongLong();
    }
    QJsonObject bootstrapOf(const QString& user) {
        return m_client->get(u"/api/bootstrap"_s, user).json();
    }
    // The kind completes the path: "notice-sms" posts to /api/writes/conduct-notice-sms.
    HttpAnswer write(const QString& kind, const QString& user, const QJsonObject& body) {
        return m_client->post(u"/api/writes/conduct-"_s + kind, user, body);
    }
    // Logs an open incident as the principal; its id.
    QString logged() {
        // Every call adds a record and an audit row, so a test that counts audit rows takes its
        // starting count after this call.
        const HttpAnswer a = write(u"log"_s, u"usr-001"_s, incident());
        return a.json()[u"record"_s][u"id"_s].toString();
    }

private Q_SLOTS:
    void init() { startService(u":memory:"_s); }
    void cleanup() {
        m_client.reset();
        m_service.reset();
    }

    // Without this check, a change in the demonstration data could leave the rights table running
    // with an empty user id. A teacher with both rights needs no search, as usr-004 is named
    // directly.
    void demonstrationTeachersCoverEveryCase() {
        QVERIFY(!teacherWith(true, false).isEmpty());
        QVERIFY(!teacherWith(false, false).isEmpty());
    }

    // Who may log, resolve and send for a student of 4 North; a refusal
    // stores nothing.
    void rightsByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("log");
        QTest::addColumn<int>("resolve");
        QTest::addColumn<int>("notice"); // also the SMS notice: the same people may send it
        QTest::newRow("principal") << u"usr-001"_s << 200 << 200 << 200;
        QTest::newRow("deputy") << u"usr-002"_s << 200 << 200 << 200;
        QTest::newRow("class teacher of the stream") << u"usr-004"_s << 200 << 200 << 200;
        // The one row where the rights differ: this teacher may log and send a notice but may not
        // resolve.
        QTest::newRow("subject teacher of the stream")
            << teacherWith(true, false) << 200 << 403 << 200;
        QTest::newRow("teacher of another stream")
            << teacherWith(false, false) << 403 << 403 << 403;
        QTest::newRow("administrator") << u"usr-013"_s << 403 << 403 << 403;
        QTest::newRow("bursar") << u"usr-012"_s << 403 << 403 << 403;
        QTest::newRow("parent of the student") << u"usr-021"_s << 403 << 403 << 403;
        // A student of another school is not found at all, hence 404 where a user of the same
        // school without the right gets 403.
        QTest::newRow("principal of another school") << u"usr-014"_s << 404 << 404 << 404;
    }
    void rightsByRole() {
        QFETCH(QString, user);
        QFETCH(int, log);
        QFETCH(int, resolve);
        QFETCH(int, notice);

        const HttpAnswer logAnswer = write(u"log"_s, user, incident());
        QCOMPARE(logAnswer.status, log);
        // The count is absolute because the service is new and this is its first write.
        QCOMPARE(auditRows(), log == 200 ? 1 : 0);

        const QString id = logged(); // another open, pending record to act on
        // Taken after logged(), which adds a row of its own, so only the two writes below are
        // measured.
        const qint64 audited = auditRows();
        QCOMPARE(write(u"resolve"_s, user, {{u"id"_s, id}}).status, resolve);
        QCOMPARE(write(u"notice"_s, user, {{u"id"_s, id}}).status, notice);
        // Each comparison counts as 0 or 1: the class teacher adds 2 rows, the subject teacher 1
        // for the notice, and a bursar none.
        QCOMPARE(auditRows(), audited + (resolve == 200) + (notice == 200));

        // Read back as the principal, since the row's user may not be given the register at all.
        const QJsonObject stored = *rowWithId(bootstrapOf(u"usr-001"_s), id);
        QCOMPARE(stored[u"status"_s].toString(), resolve == 200 ? u"resolved"_s : u"open"_s);
        // An unsent notice may show as a missing key or as null, so both count as not notified.
        QCOMPARE(stored.contains(u"parent_notified_at"_s) &&
                     !stored[u"parent_notified_at"_s].isNull(),
                 notice == 200);

        // A new record is needed because the notice of the previous one may already be sent, which
        // would give 409 instead of the status under test.
        const QString bySms = logged();
        const HttpAnswer sms = write(u"notice-sms"_s, user, {{u"id"_s, bySms}});
        QCOMPARE(sms.status, notice);
        // A refusal carries no true "notified" value, and a missing key reads as false, so one
        // comparison covers both outcomes.
        QCOMPARE(sms.json()[u"notified"_s].toBool(), notice == 200);
    }

    // The SMS goes to the first guardian through the school's credit and the
    // notice is marked sent with it; once sent, or where the school turned
    // guardian SMS off, nothing is sent and nothing is spent.
    void smsNoticeSendsToTheFirstGuardianOnce() {
        const QString id = logged();
        const HttpAnswer sent = write(u"notice-sms"_s, u"usr-004"_s, {{u"id"_s, id}});
        QCOMPARE(sent.status, 200);
        const QJsonObject answer = sent.json();
        QVERIFY(answer[u"notified"_s].toBool());
        QVERIFY(!answer[u"record"_s][u"parentNotifiedAt"_s].toString().isEmpty());
        const QJsonArray recipients = answer[u"campaign"_s][u"recipients"_s].toArray();
        // Exactly one message goes out for the student, and the next check ties it to the first
        // guardian in the list.
        QCOMPARE(recipients.size(), 1);
        const Student student = *studentById(Stores::demonstration(), kNhh, kStudent);
        QCOMPARE(recipients.at(0)[u"phone"_s].toString(), student.guardians.first().phone);
        // The rendered text has to name the record's category, which shows that the message was
        // filled in from this record.
        QVERIFY(recipients.at(0)[u"renderedBody"_s].toString().contains(u"Lateness"_s));
        QVERIFY(answer[u"campaign"_s][u"totalCost"_s].toDouble() > 0);

        // Both ways of sending share one stamp: after the SMS, a second SMS and a plain notice are
        // each a conflict.
        const HttpAnswer again = write(u"notice-sms"_s, u"usr-004"_s, {{u"id"_s, id}});
        QCOMPARE(again.status, 409);
        const HttpAnswer plainAgain = write(u"notice"_s, u"usr-004"_s, {{u"id"_s, id}});
        QCOMPARE(plainAgain.status, 409);

        // The save must succeed first; otherwise the refusal below would not be about the setting.
        // Fee reminders stay on, so the refusal does not depend on every notification being off.
        QCOMPARE(m_client
                     ->post(u"/api/writes/school-settings"_s, u"usr-001"_s,
                            {{u"notifications"_s, QJsonObject{{u"absenceSms"_s, false},
                                                              {u"feeReminders"_s, true},
                                                              {u"resultsRelease"_s, true},
                                                              {u"adminDigest"_s, false}}}})
                     .status,
                 200);
        // Logged after the setting changed: recording an incident still works, and only the SMS is
        // refused.
        const QString quiet = logged();
        const qint64 audited = auditRows();
        const HttpAnswer off = write(u"notice-sms"_s, u"usr-001"_s, {{u"id"_s, quiet}});
        QCOMPARE(off.status, 409);
        // A notice already sent also answers 409, so the text is checked to tell the two causes
        // apart.
        QVERIFY(off.body.contains("turned off"));
        QCOMPARE(auditRows(), audited);
        // No stamp may remain after the refusal, or the record would wrongly count as notified.
        const QJsonValue stamp =
            rowWithId(bootstrapOf(u"usr-001"_s), quiet)->value(u"parent_notified_at"_s);
        QVERIFY(stamp.isNull() || stamp.isUndefined());
    }

    // The record is completed and numbered by the service; a merit is
    // resolved by its reporter on its own date.
    void loggedRecordsAreStoredAsCoreMakesThem() {
        const HttpAnswer a = write(u"log"_s, u"usr-004"_s, incident());
        QCOMPARE(a.status, 200);
        const QJsonObject record = a.json()[u"record"_s].toObject();
        QCOMPARE(record[u"id"_s].toString(), u"con-new-1"_s);
        QCOMPARE(record[u"status"_s].toString(), u"open"_s);
        QCOMPARE(record[u"description"_s].toString(), u"Late for the first lesson."_s);
        // The body names no reporter: the service derives staff member stf-004 from the signed-in
        // user usr-004. The student's name is likewise filled in from the id.
        QCOMPARE(record[u"reportedBy"_s].toString(), u"stf-004"_s);
        QCOMPARE(record[u"studentName"_s].toString(), u"Kevin Kamau Ndegwa"_s);

        QJsonObject merit = incident();
        merit.insert(u"kind"_s, u"merit"_s);
        merit.insert(u"category"_s, u"Sports colours"_s);
        // An empty date is accepted and replaced by the service's reference day, 2026-08-13, as
        // the checks below show.
        merit.insert(u"date"_s, u""_s);
        const QJsonObject m = write(u"log"_s, u"usr-002"_s, merit).json()[u"record"_s].toObject();
        // Merits and incidents draw on one counter, so this second record is number 2 whatever its
        // kind.
        QCOMPARE(m[u"id"_s].toString(), u"con-new-2"_s);
        QCOMPARE(m[u"status"_s].toString(), u"resolved"_s);
        QCOMPARE(m[u"date"_s].toString(), u"2026-08-13"_s);
        QCOMPARE(m[u"resolvedAt"_s].toString(), u"2026-08-13"_s);
        QCOMPARE(m[u"resolvedBy"_s].toString(), m[u"reportedBy"_s].toString());

        // Confirms that the record reached storage, under its column names, and not just the
        // answer to the write.
        const QJsonObject row = *rowWithId(bootstrapOf(u"usr-001"_s), u"con-new-1"_s);
        QCOMPARE(row[u"student_id"_s].toString(), kStudent);
        QCOMPARE(row[u"notify_parent"_s].toBool(), true);
    }

    // Resolving twice, or sending a notice twice or one never flagged, is a
    // conflict that changes nothing; the stamp is the reference moment.
    void secondResolveAndSendAreConflicts() {
        const QString id = logged();
        const HttpAnswer resolved = write(u"resolve"_s, u"usr-004"_s, {{u"id"_s, id}});
        QCOMPARE(resolved.status, 200);
        QCOMPARE(resolved.json()[u"record"_s][u"resolvedAt"_s].toString(), u"2026-08-13"_s);
        QCOMPARE(resolved.json()[u"record"_s][u"resolvedBy"_s].toString(), u"stf-004"_s);
        // The second attempt comes from a different user who also has the right, so the conflict
        // stems from the record's state.
        QCOMPARE(write(u"resolve"_s, u"usr-001"_s, {{u"id"_s, id}}).status, 409);

        // Resolving does not close the notice: a resolved record can still have its notice sent.
        // The two steps are independent, and each works once.
        const HttpAnswer sent = write(u"notice"_s, u"usr-001"_s, {{u"id"_s, id}});
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.json()[u"record"_s][u"parentNotifiedAt"_s].toString(), u"2026-08-13 10:15"_s);
        QCOMPARE(write(u"notice"_s, u"usr-001"_s, {{u"id"_s, id}}).status, 409);

        // Without the notifyParent flag there is no notice to send, so even a first attempt is a
        // conflict.
        QJsonObject quiet = incident();
        quiet.insert(u"notifyParent"_s, false);
        const QString unflagged =
            write(u"log"_s, u"usr-001"_s, quiet).json()[u"record"_s][u"id"_s].toString();
        const qint64 audited = auditRows();
        QCOMPARE(write(u"notice"_s, u"usr-001"_s, {{u"id"_s, unflagged}}).status, 409);
        QCOMPARE(auditRows(), audited);
    }

    // Bad input is named and stores nothing.
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Only spaces: the description is trimmed before it is tested for being empty.
        QJsonObject blank = incident();
        blank.insert(u"description"_s, u"   "_s);
        // "Sports colours" is accepted for a merit elsewhere in these tests, so the category is
        // judged against the kind and not against one common list.
        QJsonObject meritCategory = incident();
        meritCategory.insert(u"category"_s, u"Sports colours"_s);
        // The text has the right shape but names a day that does not exist, so checking the
        // pattern alone would let it through.
        QJsonObject badDate = incident();
        badDate.insert(u"date"_s, u"2026-02-30"_s);
        QJsonObject badKind = incident();
        badKind.insert(u"kind"_s, u"warning"_s);
        QJsonObject noStudent = incident(u"stu-404"_s);
        QJsonObject textFlag = incident();
        textFlag.insert(u"notifyParent"_s, u"yes"_s);
        QTest::newRow("blank description")
            << u"log"_s << blank << 400 << u"\"description\" must not be empty"_s;
        QTest::newRow("category of the other kind")
            << u"log"_s << meritCategory << 400 << u"\"category\" is not a category of that kind"_s;
        QTest::newRow("not a calendar date")
            << u"log"_s << badDate << 400
            << u"The date must be a calendar date written YYYY-MM-DD."_s;
        // An empty expected message means the wording is left open; refusals() then asks only that
        // some message is given.
        QTest::newRow("unknown kind") << u"log"_s << badKind << 400 << QString();
        QTest::newRow("flag as text") << u"log"_s << textFlag << 400 << QString();
        QTest::newRow("unknown student")
            << u"log"_s << noStudent << 404 << u"No such student in this school"_s;
        // A well-formed id that matches nothing is 404, while a missing id, in the row below, is
        // 400.
        QTest::newRow("unknown record") << u"resolve"_s << QJsonObject{{u"id"_s, u"con-x"_s}} << 404
                                        << u"No such conduct record in this school"_s;
        QTest::newRow("no id") << u"notice"_s << QJsonObject() << 400 << QString();
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).body;
        const HttpAnswer answer = write(kind, u"usr-001"_s, body);
        QCOMPARE(answer.status, status);
        if (!message.isEmpty())
            QCOMPARE(answer.errorMessage(), message);
        else
            QVERIFY(!answer.errorMessage().isEmpty());
        // No record is logged beforehand here, so zero means that the refused write itself left no
        // trace.
        QCOMPARE(auditRows(), 0);
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).body, before);
    }

    // Discipline records travel only to those who may open the register.
    void bootstrapCarriesConductOnlyForTheRegister_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("carries");
        QTest::newRow("principal") << u"usr-001"_s << true;
        QTest::newRow("teacher") << u"usr-004"_s << true;
        QTest::newRow("administrator") << u"usr-013"_s << false;
        QTest::newRow("bursar") << u"usr-012"_s << false;
        QTest::newRow("parent") << u"usr-021"_s << false;
    }
    void bootstrapCarriesConductOnlyForTheRegister() {
        QFETCH(QString, user);
        QFETCH(bool, carries);
        const QJsonObject bootstrap = bootstrapOf(user);
        // The key is present for every role, with an empty list for those who may not open the
        // register, so a reader finds the same structure for all.
        QVERIFY(bootstrap[u"raw"_s].toObject().contains(u"conduct_records"_s));
        QCOMPARE(!conductRows(bootstrap).isEmpty(), carries);
    }

    // Numbers keep counting from what is stored after a restart.
    void idsContinueAfterARestart() {
        // A file is needed because an in-memory database would not survive the second start. The
        // directory is removed when the test ends.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(u"school.sqlite"_s);
        startService(file);
        QCOMPARE(logged(), u"con-new-1"_s);
        QCOMPARE(logged(), u"con-new-2"_s);
        startService(file);
        // Shows that the second start reads the stored records, so the id that follows continues
        // from them and not from an empty register.
        QVERIFY(rowWithId(bootstrapOf(u"usr-001"_s), u"con-new-2"_s));
        QCOMPARE(logged(), u"con-new-3"_s);
    }
};

QTEST_GUILESS_MAIN(TestConductWrites)
#include "tst_conductwrites.moc"
