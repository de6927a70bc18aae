#include "tests/client/support/fakesessionservice.h"
#include "tests/client/support/screenfixture.h"

#include "client/screens/academics/assessmentlock.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::test;

namespace {

QList<FakeSessionService::Request> writes(const FakeSessionService& service)
{
    QList<FakeSessionService::Request> out;
    for (const auto& r : service.requests())
        if (r.path.startsWith("/api/writes/"))
            out.append(r);
    return out;
}

std::optional<bool> lockOf(const Stores& stores, const QString& id)
{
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

void TestAssessmentLock::localStateWinsAndIsMirrored_data()
{
    QTest::addColumn<bool>("startLocked");
    QTest::addColumn<bool>("locked");

    QTest::newRow("lock an open assessment") << false << true;
    QTest::newRow("unlock a locked assessment") << true << false;
}

void TestAssessmentLock::localStateWinsAndIsMirrored()
{
    QFETCH(bool, startLocked);
    QFETCH(bool, locked);

    FakeSessionService service; // answers every write with 404
    ScreenFixture f(service.baseUrl());
    QVERIFY(f.signIn(u"usr-001"_s));
    const QString id = f.stores.assessments.formal.first().id;
    f.stores.assessments.formal.first().isLocked = startLocked;

    QVERIFY(setAssessmentLock(f.context, id, locked));
    QCOMPARE(lockOf(f.stores, id), std::optional<bool>(locked)); // at once, before any answer

    QTRY_COMPARE(writes(service).size(), 1);
    const auto request = writes(service).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/api/writes/assessments"));
    QCOMPARE(QJsonDocument::fromJson(request.body).object(),
             (QJsonObject{{u"id"_s, id}, {u"isLocked"_s, locked}}));

    // The refusal is swallowed: no toast, and the local state stands.
    QTest::qWait(50);
    QCOMPARE(lockOf(f.stores, id), std::optional<bool>(locked));
    QVERIFY(f.toastTexts().isEmpty());
}

void TestAssessmentLock::unknownAssessmentChangesAndSendsNothing()
{
    FakeSessionService service;
    ScreenFixture f(service.baseUrl());
    QVERIFY(f.signIn(u"usr-001"_s));
    const QList<Assessment> before = f.stores.assessments.formal;

    QVERIFY(!setAssessmentLock(f.context, u"ass-missing"_s, true));
    const QString known = before.first().id;
    QVERIFY(setAssessmentLock(f.context, known, !before.first().isLocked));

    QTRY_COMPARE(writes(service).size(), 1);
    QTest::qWait(50);
    QCOMPARE(writes(service).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(writes(service).first().body).object().value(u"id").toString(), known);
}

QTEST_MAIN(TestAssessmentLock)
#include "tst_assessmentlock.moc"
