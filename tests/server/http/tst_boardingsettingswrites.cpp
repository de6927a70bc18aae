// Boarding moves, sign-outs and the school's settings through the service:
// who may make them, that a move touches only its own boarder's bed, and the
// checks the settings pass before they are stored.

#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"
#include "server/http/schoolservice.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

const QString kNhh = u"sch-nhh"_s;

// Port 0 takes any free port, which baseUrl() reports after the start. The database lives in
// memory, so each service begins from its seed and leaves nothing behind.
ServiceOptions inMemory() {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    return options;
}

// A boarder of the seeded school and a dormitory they may move to.
struct Move {
    QString studentId;
    QString dormitoryId;
};

// Works on demonstration stores built in the test itself, so it relies on the service being seeded
// with the same data. Takes the first boarder and dormitory that the client-side rules do not
// refuse; an empty Move means there is none.
Move possibleMove() {
    const Stores stores = Stores::demonstration();
    for (const BedAllocation& bed : bedAllocations(stores, kNhh))
        for (const StaffedDormitory& d : moveChoices(stores, kNhh, bed.studentId))
            if (moveRefusal(stores, kNhh, bed.studentId, d.id).isEmpty())
                return {bed.studentId, d.id};
    return {};
}

// Student id -> "dormitory#bed" of every stored allocation.
QHash<QString, QString> bedsOf(const QJsonObject& bootstrap) {
    // Keyed by student, so a second row for the same student would replace the first.
    QHash<QString, QString> out;
    for (const QJsonValue& row : bootstrap[u"raw"_s][u"bed_allocations"_s].toArray())
        out.insert(row[u"student_id"_s].toString(),
                   row[u"dormitory_id"_s].toString() + u'#' +
                       QString::number(row[u"bed_number"_s].toInt()));
    return out;
}

} // namespace

class TestBoardingSettingsWrites : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

    HttpAnswer write(const QString& kind, const QString& user, const QJsonObject& body) {
        return m_client->post(u"/api/writes/"_s + kind, user, body);
    }
    // Read as the principal whoever made the write, so that the view is the same before and after
    // it.
    QJsonObject bootstrap() { return m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).json(); }

private Q_SLOTS:
    // Runs before every test and every table row, so no row sees another's writes and the
    // service's own numbering starts over. The client comes last because the address is known only
    // once the service has started.
    void init() {
        m_service = std::make_unique<SchoolService>(inMemory());
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    // The client goes first, while the service it talks to still exists.
    void cleanup() {
        m_client.reset();
        m_service.reset();
    }

    // A move gives the boarder a bed in the new dormitory and leaves every
    // other boarder where they sleep.
    void moveTouchesOnlyItsBoarder() {
        const Move move = possibleMove();
        // Fails here if the seed offers no legal move, since an empty request would prove nothing.
        QVERIFY(!move.studentId.isEmpty());
        // The beds come from the service and not from the demonstration stores, so both snapshots
        // show what is stored.
        const QHash<QString, QString> before = bedsOf(bootstrap());
        QVERIFY(before.contains(move.studentId));
        const HttpAnswer a =
            write(u"boarder-move"_s, u"usr-001"_s,
                  {{u"studentId"_s, move.studentId}, {u"dormitoryId"_s, move.dormitoryId}});
        QCOMPARE(a.status, 200);
        QHash<QString, QString> after = bedsOf(bootstrap());
        // The '#' ends the dormitory's id, so an id that merely begins with the same text does not
        // match.
        QVERIFY(after.value(move.studentId).startsWith(move.dormitoryId + u'#'));
        // With the mover taken out of both maps the rest must be equal, which catches a bed that
        // was changed, lost or added for anyone else.
        after.remove(move.studentId);
        QHash<QString, QString> others = before;
        others.remove(move.studentId);
        QCOMPARE(after, others);
    }

    // Who may act on boarding and on the settings.
    void rightsByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("boarding");
        QTest::addColumn<int>("settings");
        QTest::newRow("principal") << u"usr-001"_s << 200 << 200;
        QTest::newRow("administrator") << u"usr-013"_s << 200 << 200;
        QTest::newRow("teacher") << u"usr-003"_s << 403 << 403;
        QTest::newRow("bursar") << u"usr-012"_s << 403 << 403;
        QTest::newRow("parent") << u"usr-021"_s << 403 << 403;
    }
    void rightsByRole() {
        QFETCH(QString, user);
        QFETCH(int, boarding);
        QFETCH(int, settings);
        // The move is allowed by the boarding rules, so a 403 can only come from the user's role.
        const Move move = possibleMove();
        QCOMPARE(write(u"boarder-move"_s, user,
                       {{u"studentId"_s, move.studentId}, {u"dormitoryId"_s, move.dormitoryId}})
                     .status,
                 boarding);
        // Sent even when the move was refused: the two rights are checked separately for each
        // role.
        QCOMPARE(write(u"school-settings"_s, user, {{u"expectedStartTime"_s, u"07:30"_s}}).status,
                 settings);
    }

    // Sign-outs are numbered by the service; a second return is a conflict,
    // and nothing is done while the school boards nobody.
    void signOutAndBackIn() {
        // Someone with a bed in the seed, as only boarders can be signed out.
        const QString boarder = bedAllocations(Stores::demonstration(), kNhh).first().studentId;
        const HttpAnswer out = write(u"boarder-sign-out"_s, u"usr-001"_s,
                                     {{u"studentId"_s, boarder},
                                      {u"outAt"_s, u"2026-08-13 08:00"_s},
                                      {u"expectedBackAt"_s, u"2026-08-13 17:00"_s},
                                      {u"reason"_s, u"Clinic"_s}});
        QCOMPARE(out.status, 200);
        const QString id = out.json()[u"record"_s][u"id"_s].toString();
        // The service is fresh, so its first sign-out gets number 1.
        QCOMPARE(id, u"so-new-1"_s);
        QCOMPARE(write(u"boarder-sign-in"_s, u"usr-001"_s, {{u"id"_s, id}}).status, 200);
        // The same request as the line before; only the stored return makes it a conflict.
        QCOMPARE(write(u"boarder-sign-in"_s, u"usr-001"_s, {{u"id"_s, id}}).status, 409);

        // The boarder is back by now, so an open sign-out cannot be what causes the conflict
        // below. It comes from the switch, and the answer is 409 although the request leaves out
        // both times.
        QCOMPARE(write(u"school-settings"_s, u"usr-001"_s, {{u"boardingEnabled"_s, false}}).status,
                 200);
        QCOMPARE(write(u"boarder-sign-out"_s, u"usr-001"_s,
                       {{u"studentId"_s, boarder}, {u"reason"_s, u"Home"_s}})
                     .status,
                 409);
    }

    // The preferences' checks; a refused change stores nothing.
    void settingsChecks_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("07:15") << QJsonObject{{u"expectedStartTime"_s, u"07:15"_s}} << 200;
        // The last minute of the day is accepted and 24:00 is not; "7:15" fails for its missing
        // leading zero.
        QTest::newRow("23:59") << QJsonObject{{u"expectedStartTime"_s, u"23:59"_s}} << 200;
        QTest::newRow("7:15") << QJsonObject{{u"expectedStartTime"_s, u"7:15"_s}} << 400;
        QTest::newRow("24:00") << QJsonObject{{u"expectedStartTime"_s, u"24:00"_s}} << 400;
        // Fractions are allowed. An empty text and zero are both refused, so the threshold has to
        // be a number above zero.
        QTest::newRow("threshold 2500.5")
            << QJsonObject{{u"examClearance"_s, QJsonObject{{u"thresholdKES"_s, 2500.5}}}} << 200;
        QTest::newRow("threshold empty")
            << QJsonObject{{u"examClearance"_s, QJsonObject{{u"thresholdKES"_s, u""_s}}}} << 400;
        QTest::newRow("threshold zero")
            << QJsonObject{{u"examClearance"_s, QJsonObject{{u"thresholdKES"_s, 0}}}} << 400;
        // A body without any setting is an error, not a change that succeeds by doing nothing.
        QTest::newRow("nothing named") << QJsonObject() << 400;
    }
    void settingsChecks() {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // Kept as raw bytes, so that after a refusal the whole session answer can be compared and
        // not just the setting that was sent.
        const QByteArray before = m_client->get(u"/api/session"_s, u"usr-001"_s).body;
        const HttpAnswer answer = write(u"school-settings"_s, u"usr-001"_s, body);
        QCOMPARE(answer.status, status);
        const HttpAnswer after = m_client->get(u"/api/session"_s, u"usr-001"_s);
        // An accepted change must read back exactly as the write reported it; a refused one must
        // leave the session answer identical byte for byte.
        if (status == 200)
            QCOMPARE(after.json()[u"settings"_s], answer.json()[u"settings"_s]);
        else
            QCOMPARE(after.body, before);
    }

    // The profile is stored with the school and read back by everyone.
    void profileIsStored() {
        const QJsonObject profile{{u"name"_s, u"Nyandarua Hills Girls' High School"_s},
                                  {u"code"_s, u"NHH"_s},
                                  {u"motto"_s, u"Excellence Through Discipline"_s},
                                  {u"county"_s, u"Nyandarua"_s},
                                  {u"address"_s, u"P.O. Box 214-20300, Ol Kalou"_s},
                                  {u"phone"_s, u"+254 720 000 111"_s},
                                  {u"email"_s, u"office@nyandaruahills.ac.ke"_s}};
        // The same profile is accepted from the principal on the next line, so this refusal is
        // about the role and not the content.
        QCOMPARE(write(u"school-profile"_s, u"usr-003"_s, profile).status, 403);
        QCOMPARE(write(u"school-profile"_s, u"usr-001"_s, profile).status, 200);
        // Read as a third user who took no part in the write, which shows that the name is kept
        // with the school and not with the person who changed it.
        const QJsonObject session = m_client->get(u"/api/session"_s, u"usr-004"_s).json();
        QCOMPARE(session[u"school"_s][u"name"_s].toString(), profile[u"name"_s].toString());
        // Differs from the accepted profile only in its empty name, so the 400 is due to that
        // field alone.
        QJsonObject noName = profile;
        noName.insert(u"name"_s, u""_s);
        QCOMPARE(write(u"school-profile"_s, u"usr-001"_s, noName).status, 400);
    }
};

QTEST_GUILESS_MAIN(TestBoardingSettingsWrites)
#include "tst_boardingsettingswrites.moc"
