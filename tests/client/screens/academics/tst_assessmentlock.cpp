/*
 * Calls setAssessmentLock against a local fake service and checks both ends, the isLocked flag in
 * the stores and the write that the service recorded. Each test signs in through a ScreenFixture
 * bound to the service's address and passes the fixture's context to the call. The data-driven
 * test reads the flag right after the call and again once Changes reports the write settled, since
 * a refusal makes the two differ. The other test counts requests in flight to show that an unknown
 * id sends none.
 */
#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include "client/frame/changes.h"
#include "client/screens/academics/assessmentlock.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

QList<FakeService::Request> writes(const FakeService& service) {
    return service.requestsTo("/api/writes/");
}

// An id that is not in the formal list gives nullopt, so a lost assessment cannot pass for an open
// one.
std::optional<bool> lockOf(const Stores& stores, const QString& id) {
    for (const Assessment& a : stores.assessments.formal)
        if (a.id == id)
            return a.isLocked;
    return std::nullopt;
}

} // namespace

class TestAssessmentLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localStateWinsAndIsMirrored_data();
    void localStateWinsAndIsMirrored();
    void unknownAssessmentChangesAndSendsNothing();
};

void TestAssessmentLock::localStateWinsAndIsMirrored_data() {
    QTest::addColumn<bool>("startLocked");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("lock an open assessment, accepted") << false << true << true;
    QTest::newRow("unlock a locked assessment, accepted") << true << false << true;
    QTest::newRow("lock an open assessment, refused") << false << true << false;
    QTest::newRow("unlock a locked assessment, refused") << true << false << false;
}

// The lock changes at once; the service's answer then either keeps it or
// puts it back with the service's reason on screen.
void TestAssessmentLock::localStateWinsAndIsMirrored() {
    QFETCH(bool, startLocked);
    QFETCH(bool, locked);
    QFETCH(bool, accepted);

    const auto service = sessionService(); // answers every other write with 404
    // With no answer registered the write meets the 404, which is how the refused rows are made.
    if (accepted)
        service->answer(u"/api/writes/assessments"_s,
                        FakeService::Answer::json(QJsonObject{{u"ok"_s, true}}));
    ScreenFixture f(service->baseUrl());
    QVERIFY(f.signIn(u"usr-001"_s));
    const QString id = f.stores.assessments.formal.first().id;
    // Set by hand so that both directions start from a known state, whatever the demonstration
    // data hold.
    f.stores.assessments.formal.first().isLocked = startLocked;
    // The spy has to exist before the call, or an early settled signal would be missed.
    QSignalSpy settled(&f.changes, &Changes::settled);

    QVERIFY(setAssessmentLock(f.context, id, locked));
    QCOMPARE(lockOf(f.stores, id), std::optional<bool>(locked)); // at once, before any answer

    QVERIFY(settled.wait(10000));
    QCOMPARE(settled.first().at(1).toBool(), accepted);
    QCOMPARE(writes(*service).size(), 1);
    const auto request = writes(*service).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/api/writes/assessments"));
    QCOMPARE(QJsonDocument::fromJson(request.body).object(),
             (QJsonObject{{u"id"_s, id}, {u"isLocked"_s, locked}}));
    // In the row "unlock a locked assessment, refused" the flag starts true, reads false right
    // after the call and must be true again here.
    QCOMPARE(lockOf(f.stores, id), std::optional<bool>(accepted ? locked : startLocked));
    if (accepted) {
        QVERIFY(f.toastTexts().isEmpty());
    } else {
        const QString title =
            locked ? u"Could not lock the assessment"_s : u"Could not unlock the assessment"_s;
        QCOMPARE(f.toastTexts(), (QList<QPair<QString, QString>>{{title, u"Not found"_s}}));
    }
}

void TestAssessmentLock::unknownAssessmentChangesAndSendsNothing() {
    const auto service = sessionService();
    ScreenFixture f(service->baseUrl());
    QVERIFY(f.signIn(u"usr-001"_s));
    const QList<Assessment> before = f.stores.assessments.formal;
    QCOMPARE(f.api.requestsInFlight(), 0);

    QVERIFY(!setAssessmentLock(f.context, u"ass-missing"_s, true));
    QCOMPARE(f.api.requestsInFlight(), 0); // nothing was sent for it
    const QString known = before.first().id;
    // Flipping a known assessment raises the count to 1, which proves that the 0 above was not a
    // counter that never moves.
    QVERIFY(setAssessmentLock(f.context, known, !before.first().isLocked));
    QCOMPARE(f.api.requestsInFlight(), 1);

    QTRY_COMPARE(f.api.requestsInFlight(), 0);
    QCOMPARE(writes(*service).size(), 1);
    QCOMPARE(
        QJsonDocument::fromJson(writes(*service).first().body).object().value(u"id").toString(),
        known);
}

// The test class is declared in a source file, so its moc output has to be included below for the
// slots to be found.
QTEST_MAIN(TestAssessmentLock)
#include "tst_assessmentlock.moc"
