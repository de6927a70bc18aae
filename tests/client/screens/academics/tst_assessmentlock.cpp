#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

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

    QTest::newRow("lock an open assessment") << false << true;
    QTest::newRow("unlock a locked assessment") << true << false;
}

void TestAssessmentLock::localStateWinsAndIsMirrored() {
    QFETCH(bool, startLocked);
    QFETCH(bool, locked);

    const auto service = sessionService(); // answers every write with 404
    ScreenFixture f(service->baseUrl());
    QVERIFY(f.signIn(u"usr-001"_s));
    const QString id = f.stores.assessments.formal.first().id;
    f.stores.assessments.formal.first().isLocked = startLocked;
    QSignalSpy ended(&f.api, &ApiClient::requestFinished);

    QVERIFY(setAssessmentLock(f.context, id, locked));
    QCOMPARE(lockOf(f.stores, id), std::optional<bool>(locked)); // at once, before any answer

    // The refusal has arrived and been dealt with: swallowed, no toast, and
    // the local state stands.
    QVERIFY(ended.wait(10000));
    QCOMPARE(writes(*service).size(), 1);
    const auto request = writes(*service).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/api/writes/assessments"));
    QCOMPARE(QJsonDocument::fromJson(request.body).object(),
             (QJsonObject{{u"id"_s, id}, {u"isLocked"_s, locked}}));
    QCOMPARE(lockOf(f.stores, id), std::optional<bool>(locked));
    QVERIFY(f.toastTexts().isEmpty());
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
    QVERIFY(setAssessmentLock(f.context, known, !before.first().isLocked));
    QCOMPARE(f.api.requestsInFlight(), 1);

    QTRY_COMPARE(f.api.requestsInFlight(), 0);
    QCOMPARE(writes(*service).size(), 1);
    QCOMPARE(
        QJsonDocument::fromJson(writes(*service).first().body).object().value(u"id").toString(),
        known);
}

QTEST_MAIN(TestAssessmentLock)
#include "tst_assessmentlock.moc"
