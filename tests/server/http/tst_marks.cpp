/*
 * Drives the marks calls of SchoolService over HTTP: read, lock state, save, submit, unlock and
 * sync. The service is seeded with the same demonstration data that m_demo holds in the test
 * process, so ids and expected values are looked up there and not written out. sheetsOf picks the
 * sheets to work on once, when the test object is built; init() then starts a new service and
 * client before each test or data row. The tests write through the service, so m_demo keeps
 * describing the seeded state, and changes are read back over HTTP or from the service's database.
 */
#include "core/academics/markaccess.h"
#include "core/academics/marks.h"
#include "core/academics/marksheets.h"
#include "core/access/users.h"
#include "core/store/bootstrap.h"
#include "core/store/payload.h"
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

const QString kNhh = u"sch-nhh"_s;
// These users must exist in the demonstration data with the roles that callsByRole_data lists. The
// teacher and the principal also need a staff id, which the tests dereference without a check.
const QString kTeacher = u"usr-003"_s;
const QString kPrincipal = u"usr-001"_s;
const QString kDeputy = u"usr-002"_s;
const QString kBursar = u"usr-012"_s;
const QString kParent = u"usr-021"_s;

ServiceOptions optionsFor(const QString& database) {
    ServiceOptions options;
    // The system picks a free port; the client learns it from baseUrl() after start().
    options.port = 0;
    options.database = database;
    return options;
}

AppUser userOf(const Stores& stores, const QString& id) {
    // An unknown id gives a default AppUser and not a null pointer, so callers can use the result
    // directly.
    const AppUser* user = userById(stores, id);
    return user ? *user : AppUser{};
}

// The score is a QJsonValue so that a test can send text in place of a number. Without a paper the
// paperCode key is left out altogether, not sent as null.
QJsonObject entry(const QString& studentId, const QJsonValue& score,
                  const std::optional<QString>& paper = std::nullopt) {
    QJsonObject e{{u"studentId"_s, studentId}, {u"score"_s, score}};
    if (paper)
        e.insert(u"paperCode"_s, *paper);
    return e;
}

// The sheets of one teacher that the tests write into, worked out from the
// same demonstration data the service is seeded with.
struct Sheets {
    // Its subject and stream, together with an assessment id, name one sheet; the fields below are
    // chosen to fit this allocation.
    TeachingAllocation own;
    QString otherTeacher; // a teacher who does not teach the own sheet's subject
    QString open;         // current-term formal assessment: no submission, not locked
    QString submitted;    // current-term formal assessment with a locked submission
    QString lockedWide;   // locked school-wide
    QList<Student> roster;
    QList<SubjectPaper> papers; // of the open assessment
    QString outsider;           // an active student of another stream
};

// Walks the demonstration data and keeps the first match for each field. An id with no match stays
// empty, which initTestCase turns into a failure before a test can use it.
Sheets sheetsOf(Stores& demo) {
    Sheets s;
    const AppUser teacher = userOf(demo, kTeacher);
    // The teacher needs a staff id and at least one allocation, since first() on an empty list is
    // not allowed.
    s.own = allocationsOfStaff(demo, kNhh, *teacher.staffId).first();
    // The roster is asked for by stream name, and students carry the name too, while allocations
    // carry the stream id.
    const QString streamName = streamById(demo, s.own.streamId)->name;
    s.roster = streamRoster(demo, kNhh, streamName);
    for (const AppUser& u : demo.users.users)
        if (u.role == u"teacher" && u.schoolId == kNhh && u.staffId && s.otherTeacher.isEmpty()) {
            // Goes through all allocations of the candidate: one in the same subject, in whatever
            // stream, rules the teacher out.
            bool teaches = false;
            for (const TeachingAllocation& a : allocationsOfStaff(demo, kNhh, *u.staffId))
                teaches = teaches || a.subjectId == s.own.subjectId;
            if (!teaches)
                s.otherTeacher = u.id;
        }
    for (const Assessment& a : formalAssessments(demo, kNhh)) {
        // Only the presence of a submission is tested, not its status. lockState and
        // closedSheetsRefuseSaves later expect the sheet to be locked.
        const bool submitted =
            submissionFor(demo, kNhh, a.id, s.own.subjectId, s.own.streamId).has_value();
        // The school-wide lock is looked at first, so such an assessment never becomes the
        // submitted or the open one, even when it has a submission. Once a field is filled, later
        // matches are passed over.
        if (a.isLocked && s.lockedWide.isEmpty())
            s.lockedWide = a.id;
        else if (!a.isLocked && submitted && s.submitted.isEmpty())
            s.submitted = a.id;
        else if (!a.isLocked && !submitted && s.open.isEmpty())
            s.open = a.id;
    }
    // The list stays empty when the subject has no papers in this assessment; entries are then
    // sent without a paper code.
    if (const std::optional<Assessment> a = assessmentById(demo, s.open))
        s.papers = papersFor(demo, kNhh, s.own.subjectId, *a);
    for (const Student& st : studentsOf(demo, kNhh))
        if (st.status == u"active" && st.stream != streamName) {
            s.outsider = st.id;
            break;
        }
    return s;
}

} // namespace

class TestMarksService : public QObject {
    Q_OBJECT

private:
    // Must stay above m_sheets: members are initialised in the order they are declared, and
    // sheetsOf reads this store.
    Stores m_demo = Stores::demonstration();
    Sheets m_sheets = sheetsOf(m_demo);
    // Declared before the client, so the client is destroyed first, the same order as in
    // cleanup().
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

    // A valid entry of the open sheet for roster student i.
    QJsonObject validEntry(int i, double score = 20) const {
        // The index must lie within the roster. initTestCase makes sure of three students, so 0 to
        // 2 can be used.
        return entry(m_sheets.roster.at(i).id, score,
                     m_sheets.papers.isEmpty() ? std::nullopt
                                               : std::optional<QString>(m_sheets.papers[0].code));
    }
    // A valid entry of any sheet of the own allocation for roster student i.
    QJsonObject entryFor(const QString& assessmentId, int i, double score) const {
        // Papers are looked up for the assessment given, because m_sheets.papers belongs to the
        // open one only. The assessment must exist, as the result is dereferenced.
        const QList<SubjectPaper> papers =
            papersFor(m_demo, kNhh, m_sheets.own.subjectId, *assessmentById(m_demo, assessmentId));
        return entry(m_sheets.roster.at(i).id, score,
                     papers.isEmpty() ? std::nullopt : std::optional<QString>(papers[0].code));
    }
    // Serves both saving and submitting: with no entries the key is left out, which is the body
    // that submit is sent.
    QJsonObject sheetBody(const QString& assessmentId, const QJsonArray& entries = {}) const {
        QJsonObject body{{u"assessmentId"_s, assessmentId},
                         {u"subjectId"_s, m_sheets.own.subjectId},
                         {u"streamId"_s, m_sheets.own.streamId}};
        if (!entries.isEmpty())
            body.insert(u"entries"_s, entries);
        return body;
    }
    // Names no stream, so the answer covers the streams of the subject that the user may read.
    QString marksPath(const QString& assessmentId) const {
        return u"/api/marks?assessmentId="_s + assessmentId + u"&subjectId="_s +
               m_sheets.own.subjectId;
    }
    // Unlike reading, this needs the stream as well, because a submission belongs to one stream's
    // sheet.
    QString lockPath(const QString& assessmentId) const {
        return u"/api/marks/lock-state?assessmentId="_s + assessmentId + u"&subjectId="_s +
               m_sheets.own.subjectId + u"&streamId="_s + m_sheets.own.streamId;
    }
    // Reads as the principal by default, to see the marks of all streams. The status is not
    // checked: an error answer whose body is no JSON array comes out as an empty array.
    QJsonArray marksOf(const QString& assessmentId, const QString& user = kPrincipal) {
        return QJsonDocument::fromJson(m_client->get(marksPath(assessmentId), user).body).array();
    }
    // Queries the service's own database, past the HTTP layer. Meant for statements that return
    // one number in one row, such as COUNT(*).
    qint64 count(const QString& sql) const {
        QSqlQuery q(m_service->database()->connection());
        q.exec(sql);
        q.next();
        return q.value(0).toLongLong();
    }
    // Use it only with an assessment that has a submission in the demonstration data. The open
    // sheet has none, and the result is dereferenced unchecked.
    QString submissionId(const QString& assessmentId) const {
        return submissionFor(m_demo, kNhh, assessmentId, m_sheets.own.subjectId,
                             m_sheets.own.streamId)
            ->id;
    }

private Q_SLOTS:
    // When this slot fails, Qt Test skips the tests, so a change in the demonstration data shows
    // up here and not as a row of odd failures.
    void initTestCase() {
        QVERIFY(!m_sheets.open.isEmpty());
        QVERIFY(!m_sheets.submitted.isEmpty());
        QVERIFY(!m_sheets.lockedWide.isEmpty());
        QVERIFY(!m_sheets.otherTeacher.isEmpty());
        QVERIFY(!m_sheets.outsider.isEmpty());
        // badEntriesRefuseTheBatch uses the roster up to index 2.
        QVERIFY(m_sheets.roster.size() >= 3);
    }
    void init() {
        // An in-memory database starts empty and is gone with its connection. No test or data row
        // sees the writes of another, and the audit log can be counted from zero.
        m_service = std::make_unique<SchoolService>(optionsFor(u":memory:"_s));
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    void cleanup() {
        // The client goes first, while the service it is connected to still exists.
        m_client.reset();
        m_service.reset();
    }

    // Every call against every role: the sheet's own teacher, a teacher of
    // other subjects, the principal, the deputy, the bursar and a parent.
    void callsByRole_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        // Six roles with five calls each give 30 rows. The numbers are the expected statuses, in
        // the order of the fields: read, lock, save, submit, unlock. Qt Test calls the _data slots
        // before init(), so they can use m_sheets and m_demo but not the service or the client.
        const struct {
            const char* role;
            QString user;
            int read, lock, save, submit, unlock;
        } roles[] = {
            {"own teacher", kTeacher, 200, 200, 200, 200, 403},
            {"other teacher", m_sheets.otherTeacher, 403, 403, 403, 403, 403},
            {"principal", kPrincipal, 200, 200, 403, 403, 200},
            {"deputy", kDeputy, 200, 200, 403, 403, 403},
            {"bursar", kBursar, 403, 403, 403, 403, 403},
            {"parent", kParent, 403, 403, 403, 403, 403},
        };
        for (const auto& r : roles) {
            QTest::addRow("read marks, %s", r.role) << u"read"_s << r.user << r.read;
            QTest::addRow("lock state, %s", r.role) << u"lock"_s << r.user << r.lock;
            QTest::addRow("save, %s", r.role) << u"save"_s << r.user << r.save;
            QTest::addRow("submit, %s", r.role) << u"submit"_s << r.user << r.submit;
            QTest::addRow("unlock, %s", r.role) << u"unlock"_s << r.user << r.unlock;
        }
    }
    void callsByRole() {
        // Each row has a service of its own, so the row that submits the open sheet does not close
        // it for the rows that save into it.
        QFETCH(QString, call);
        QFETCH(QString, user);
        QFETCH(int, status);
        HttpAnswer answer;
        if (call == u"read")
            answer = m_client->get(marksPath(m_sheets.open), user);
        else if (call == u"lock")
            answer = m_client->get(lockPath(m_sheets.open), user);
        else if (call == u"save")
            answer =
                m_client->post(u"/api/marks"_s, user, sheetBody(m_sheets.open, {validEntry(0)}));
        else if (call == u"submit")
            answer = m_client->post(u"/api/marks/submit"_s, user, sheetBody(m_sheets.open));
        else
            answer = m_client->post(u"/api/marks/unlock"_s, user,
                                    {{u"submissionId"_s, submissionId(m_sheets.submitted)}});
        QCOMPARE(answer.status, status);
        if (status == 403)
            QCOMPARE(answer.errorCode(), u"forbidden"_s);
        const bool write = call == u"save" || call == u"submit" || call == u"unlock";
        // A write answered 200 leaves exactly one audit row. Refused calls leave none, and neither
        // do reads, even when they are answered 200.
        QCOMPARE(count(u"SELECT COUNT(*) FROM audit_log"_s), write && status == 200 ? 1 : 0);
    }

    // A teacher reads the marks of their own streams only; the principal
    // reads the subject's marks in every stream.
    void teachersReadTheirOwnStreams() {
        // Both calls use the same path and differ only in the user, so a difference in the answers
        // comes from access rights.
        const QJsonArray all = marksOf(m_sheets.submitted);
        const QJsonArray own = marksOf(m_sheets.submitted, kTeacher);
        QVERIFY(!own.isEmpty());
        // Strictly fewer, so the check cannot pass merely because the teacher happens to teach
        // every stream with marks.
        QVERIFY(own.size() < all.size());
        // The stream of a mark is found through its student.
        const QHash<QString, QString> streams = studentStreamIds(m_demo, kNhh);
        // Holds all streams in which the teacher has this subject, which can be more than that of
        // the own allocation.
        QSet<QString> taught;
        for (const TeachingAllocation& a :
             allocationsOfStaff(m_demo, kNhh, *userOf(m_demo, kTeacher).staffId))
            if (a.subjectId == m_sheets.own.subjectId)
                taught.insert(a.streamId);
        for (const QJsonValue& m : own)
            QVERIFY(taught.contains(streams.value(m[u"studentId"_s].toString())));
        const QList<Mark> expected = marks(
            m_demo, kNhh, {m_sheets.submitted, m_sheets.own.subjectId, std::nullopt, std::nullopt});
        // The sizes must agree and the first marks must match in every field, so the service also
        // has to start its list with the same mark as marks().
        QCOMPARE(all.size(), expected.size());
        QCOMPARE(all.first().toObject(), toJson(expected.first()));
    }

    // The lock state reads each way a sheet can be closed.
    void lockState_data() {
        QTest::addColumn<QString>("assessment");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("hasSubmission");
        QTest::newRow("open") << m_sheets.open << false << false;
        QTest::newRow("submitted") << m_sheets.submitted << true << true;
        // sheetsOf does not record whether this sheet also has a submission, so the expected value
        // is looked up here.
        QTest::newRow("locked school-wide")
            << m_sheets.lockedWide << true
            << submissionFor(m_demo, kNhh, m_sheets.lockedWide, m_sheets.own.subjectId,
                             m_sheets.own.streamId)
                   .has_value();
    }
    void lockState() {
        QFETCH(QString, assessment);
        QFETCH(bool, locked);
        QFETCH(bool, hasSubmission);
        const QJsonObject state = m_client->get(lockPath(assessment), kTeacher).json();
        QCOMPARE(state[u"locked"_s].toBool(), locked);
        QCOMPARE(state[u"submission"_s].isObject(), hasSubmission);
        // The key has to be there even for the open sheet, where its value is not an object.
        // isObject() alone would not notice a missing key.
        QVERIFY(state.contains(u"submission"_s));
    }

    // Saves count only new or changed scores, keep the first entry time
    // and stamp a change.
    void savesCountWhatTheyWrite() {
        // The pair of scores goes 20 and 25, then 20 and 26, then 20 and 25 twice. The written
        // counts are 2 for two new marks, 1 for 25 to 26, 1 for the way back, and 0 for the
        // repeat.
        const QJsonArray first{validEntry(0, 20), validEntry(1, 25)};
        HttpAnswer answer =
            m_client->post(u"/api/marks"_s, kTeacher, sheetBody(m_sheets.open, first));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json()[u"written"_s].toInt(), 2);
        answer = m_client->post(u"/api/marks"_s, kTeacher,
                                sheetBody(m_sheets.open, {validEntry(0, 20), validEntry(1, 26)}));
        QCOMPARE(answer.json()[u"written"_s].toInt(), 1);
        answer = m_client->post(u"/api/marks"_s, kTeacher, sheetBody(m_sheets.open, first));
        QCOMPARE(answer.json()[u"written"_s].toInt(), 1);
        answer = m_client->post(u"/api/marks"_s, kTeacher, sheetBody(m_sheets.open, first));
        QCOMPARE(answer.json()[u"written"_s].toInt(), 0);

        const AppUser teacher = userOf(m_demo, kTeacher);
        for (const QJsonValue& v : marksOf(m_sheets.open, kTeacher)) {
            const QJsonObject m = v.toObject();
            // Looks at the second student, the one whose score changed. A missing paperCode reads
            // as an empty string on both sides, so the comparison also holds for a subject without
            // papers.
            if (m[u"studentId"_s] == m_sheets.roster[1].id &&
                m[u"paperCode"_s].toString() == validEntry(1)[u"paperCode"_s].toString()) {
                // 25 is what the third save put back; the fourth changed nothing.
                QCOMPARE(m[u"score"_s].toDouble(), 25.0);
                // Marks record the staff id of the teacher, not the user id that the request was
                // made with.
                QCOMPARE(m[u"enteredBy"_s].toString(), *teacher.staffId);
                QVERIFY(m.contains(u"editedAt"_s));
                // The times are compared as text, which gives the right order only while both are
                // written in one format with the largest unit first.
                QVERIFY(m[u"enteredAt"_s].toString() <= m[u"editedAt"_s].toString());
            }
        }
    }

    // One bad entry refuses the whole batch, names the entry and stores
    // nothing of it.
    void badEntriesRefuseTheBatch_data() {
        QTest::addColumn<QJsonObject>("bad");
        QTest::addColumn<QString>("named");
        const std::optional<QString> paper = m_sheets.papers.isEmpty()
                                                 ? std::nullopt
                                                 : std::optional<QString>(m_sheets.papers[0].code);
        // A paper has its own maximum; only without papers does that of the assessment apply. One
        // above it is the score to refuse.
        const double maximum = m_sheets.papers.isEmpty()
                                   ? assessmentById(m_demo, m_sheets.open)->maxScore
                                   : m_sheets.papers[0].maxScore;
        // Not the student of the valid entry sent alongside, so a refusal cannot be put down to
        // two entries for one student.
        const QString student = m_sheets.roster[2].id;
        // The bad entry is sent second, so the message must name index 1, with the field in
        // quotes.
        QTest::newRow("score above the maximum")
            << entry(student, maximum + 1, paper) << u"\"entries[1].score\""_s;
        QTest::newRow("negative score") << entry(student, -1, paper) << u"\"entries[1].score\""_s;
        QTest::newRow("score that is not a number")
            << entry(student, u"forty"_s, paper) << u"\"entries[1].score\""_s;
        // The student is real and active, but not on the roster of the stream named in the body.
        QTest::newRow("student of another stream")
            << entry(m_sheets.outsider, 10, paper) << u"\"entries[1].studentId\""_s;
        QTest::newRow("unknown student")
            << entry(u"stu-nobody"_s, 10, paper) << u"\"entries[1].studentId\""_s;
        QTest::newRow("unknown paper code")
            << entry(student, 10, u"P9"_s) << u"\"entries[1].paperCode\""_s;
        // An empty object lacks both student and score; the message is expected to name the
        // student.
        QTest::newRow("not an object") << QJsonObject() << u"\"entries[1].studentId\""_s;
    }
    void badEntriesRefuseTheBatch() {
        QFETCH(QJsonObject, bad);
        QFETCH(QString, named);
        const QJsonArray before = marksOf(m_sheets.open);
        // The valid entry comes first. A service that stored entries while still checking the list
        // would keep its score of 21, and the comparison below would show it.
        const HttpAnswer answer = m_client->post(
            u"/api/marks"_s, kTeacher, sheetBody(m_sheets.open, {validEntry(0, 21), bad}));
        QCOMPARE(answer.status, 400);
        QVERIFY2(answer.errorMessage().startsWith(named), qPrintable(answer.errorMessage()));
        QCOMPARE(marksOf(m_sheets.open), before);
        // A refused batch leaves no audit row either.
        QCOMPARE(count(u"SELECT COUNT(*) FROM audit_log"_s), 0);
    }

    // Saving into a closed sheet answers 409 "locked" and stores nothing;
    // after the principal's unlock the teacher can save again.
    void closedSheetsRefuseSaves() {
        // Covers both ways of closing a sheet: by its own submission and by the lock on the whole
        // assessment. The caller gets the same status and error code for each.
        for (const QString& assessment : {m_sheets.submitted, m_sheets.lockedWide}) {
            const QJsonArray before = marksOf(assessment);
            const HttpAnswer answer = m_client->post(
                u"/api/marks"_s, kTeacher, sheetBody(assessment, {entryFor(assessment, 0, 1)}));
            QCOMPARE(answer.status, 409);
            QCOMPARE(answer.errorCode(), u"locked"_s);
            QCOMPARE(marksOf(assessment), before);
        }
        // Unlocking takes the id of a submission, so it is tried on the submitted sheet.
        QCOMPARE(m_client
                     ->post(u"/api/marks/unlock"_s, kPrincipal,
                            {{u"submissionId"_s, submissionId(m_sheets.submitted)}})
                     .status,
                 200);
        // The submission is kept after the unlock and only changes its status, so a client must
        // not take the presence of a submission for a lock.
        const QJsonObject state = m_client->get(lockPath(m_sheets.submitted), kTeacher).json();
        QCOMPARE(state[u"locked"_s].toBool(), false);
        QCOMPARE(state[u"submission"_s][u"status"_s].toString(), u"unlocked"_s);
        // The principal is recorded by staff id here too.
        QCOMPARE(state[u"submission"_s][u"unlockedBy"_s].toString(),
                 *userOf(m_demo, kPrincipal).staffId);
        // The same save that was answered 409 in the loop above.
        QCOMPARE(m_client
                     ->post(u"/api/marks"_s, kTeacher,
                            sheetBody(m_sheets.submitted, {entryFor(m_sheets.submitted, 0, 1)}))
                     .status,
                 200);
    }

    // Submitting locks the sheet, records who and when, and closes it to saves.
    void submitLocksTheSheet() {
        const HttpAnswer answer =
            m_client->post(u"/api/marks/submit"_s, kTeacher, sheetBody(m_sheets.open));
        QCOMPARE(answer.status, 200);
        const QJsonObject state = m_client->get(lockPath(m_sheets.open), kTeacher).json();
        QCOMPARE(state[u"locked"_s].toBool(), true);
        const QJsonObject submission = state[u"submission"_s].toObject();
        QCOMPARE(submission[u"staffId"_s].toString(), *userOf(m_demo, kTeacher).staffId);
        QCOMPARE(submission[u"status"_s].toString(), u"locked"_s);
        QVERIFY(!submission[u"submittedAt"_s].toString().isEmpty());
        // Even the teacher who submitted the sheet cannot save into it any more.
        QCOMPARE(
            m_client->post(u"/api/marks"_s, kTeacher, sheetBody(m_sheets.open, {validEntry(0)}))
                .errorCode(),
            u"locked"_s);
        // A second submit is refused as a conflict and not treated as a harmless repeat.
        QCOMPARE(m_client->post(u"/api/marks/submit"_s, kTeacher, sheetBody(m_sheets.open)).status,
                 409);
    }

    void unlockRefusals() {
        // Another school's submission is not found, as if it did not exist.
        QString other;
        // Ends with the last locked submission of the other school. Being locked, it could be
        // unlocked but for its school, so the 404 is not owed to its status.
        for (const MarkSubmission& s : submissions(m_demo, u"sch-mpa"_s))
            if (s.status == u"locked")
                other = s.id;
        QCOMPARE(
            m_client->post(u"/api/marks/unlock"_s, kPrincipal, {{u"submissionId"_s, other}}).status,
            404);
        QCOMPARE(
            m_client
                ->post(u"/api/marks/unlock"_s, kPrincipal, {{u"submissionId"_s, u"sub-unknown"_s}})
                .status,
            404);
        // Leaving the id out is a malformed request, 400, unlike an id that finds nothing.
        QCOMPARE(m_client->post(u"/api/marks/unlock"_s, kPrincipal, QJsonObject()).status, 400);
    }

    // The seed is the synthesiser's marks, so a client that loaded the
    // bootstrap and built its marks agrees at once; after a save exactly the
    // changed sheet comes back, whole.
    void syncSendsTheSheetsThatDiffer() {
        // A store of its own and not m_demo, because the bootstrap and resetMarks change it.
        Stores client = Stores::demonstration();
        QVERIFY(!applyBootstrap(client, m_client->get(u"/api/bootstrap"_s, kTeacher).json()));
        // Must follow applyBootstrap, so that the marks are built from what the service sent.
        resetMarks(client);
        QJsonArray described;
        const QHash<SheetKey, SheetDigest> digests = markSheetDigests(client, kNhh);
        // Describes each sheet as a list of five: assessment, subject, stream, marks and hash. The
        // hash travels as hexadecimal text because JSON numbers are commonly read as doubles,
        // which lose digits above 2^53.
        for (auto it = digests.cbegin(); it != digests.cend(); ++it)
            described.append(QJsonArray{it.key().assessmentId, it.key().subjectId,
                                        it.key().streamId, it->marks,
                                        QString::number(it->hash, 16)});
        const QJsonObject request{{u"sheets"_s, described}, {u"complete"_s, true}};
        HttpAnswer answer = m_client->post(u"/api/marks/sync"_s, kTeacher, request);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json()[u"sheets"_s].toArray().size(), 0);

        QCOMPARE(m_client
                     ->post(u"/api/marks"_s, kTeacher,
                            sheetBody(m_sheets.open, {validEntry(0, 7), validEntry(1, 8)}))
                     .status,
                 200);
        // Sends the old request again. The client's digests still describe the seed while the
        // service has two new scores, both in one sheet, so one sheet differs.
        answer = m_client->post(u"/api/marks/sync"_s, kTeacher, request);
        const QJsonArray sheets = answer.json()[u"sheets"_s].toArray();
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0][u"assessmentId"_s].toString(), m_sheets.open);
        QCOMPARE(sheets[0][u"streamId"_s].toString(), m_sheets.own.streamId);

        // The body is the one that worked for the teacher, so the refusal depends on the user
        // alone. The next request turns this round: the right user, but text where the list of
        // sheets belongs.
        QCOMPARE(m_client->post(u"/api/marks/sync"_s, kParent, request).status, 403);
        QCOMPARE(m_client->post(u"/api/marks/sync"_s, kTeacher, {{u"sheets"_s, u"all"_s}}).status,
                 400);
    }

    // A save is kept across a restart and audited with the scores before and after.
    void savesSurviveARestart() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"service.sqlite"_s);
        // init() has already started a service in memory; it is stopped here and replaced by one
        // that writes to a file.
        cleanup();
        m_service = std::make_unique<SchoolService>(optionsFor(file));
        QVERIFY(m_service->start());
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
        QCOMPARE(
            m_client->post(u"/api/marks"_s, kTeacher, sheetBody(m_sheets.open, {validEntry(0, 3)}))
                .status,
            200);
        const QJsonArray saved = marksOf(m_sheets.open);

        // Destroying the service ends the first run, so the next one can know the save only from
        // the file.
        cleanup();
        m_service = std::make_unique<SchoolService>(optionsFor(file));
        QVERIFY(m_service->start());
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
        // This also shows that a start on an existing file does not seed it again, which would
        // lose the score of 3.
        QCOMPARE(marksOf(m_sheets.open), saved);
        QSqlQuery q(m_service->database()->connection());
        // The first run made one save and the second has only read, so the row fetched here
        // belongs to that save.
        QVERIFY(q.exec(u"SELECT kind, records, rows_after FROM audit_log"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"marks"_s);
        QVERIFY(q.value(1).toString().contains(u"marks:mark-"_s));
        // The row written names the student whose score was saved.
        QVERIFY(q.value(2).toString().contains(m_sheets.roster[0].id));
    }
};

// Provides a QCoreApplication, whose event loop the service and the client need for their sockets,
// without a GUI.
QTEST_GUILESS_MAIN(TestMarksService)
#include "tst_marks.moc"
