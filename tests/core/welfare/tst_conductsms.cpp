// Telling a guardian about a conduct record by SMS: what is sent, when it
// cannot be, and that the notice counts as sent only once the gateway took it.

#include "core/communication/smscampaigns.h"
#include "core/communication/smsgateway.h"
#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"
#include "core/welfare/conductsms.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;

// Accepts everything, or fails as a whole like an unreachable gateway.
class FixedGateway final : public SmsGateway {
public:
    // When set, the whole send fails with this text; when empty, every message is accepted.
    std::optional<QString> failure;
    // Lets a test prove that a refused notice never got as far as the gateway.
    int calls = 0;

    // On failure the reply carries the reason and no recipients. Otherwise there is one recipient
    // entry per message, in the same order, each with the same fixed status, id and cost.
    GatewayReply sendToGateway(const QList<GatewayMessage>& messages) override {
        ++calls;
        GatewayReply reply;
        reply.failure = failure;
        if (!failure)
            for (const GatewayMessage& m : messages)
                reply.recipients.append({m.phone, u"Success"_s, 101, u"ID-1"_s, u"KES 0.80"_s});
        return reply;
    }
    // Ignores its arguments and always reports the same state, so the tests do not depend on how
    // replies are interpreted.
    SmsDelivery deliveryFor(const GatewayRecipientReply&, const QString&,
                            const QString&) const override {
        return {u"sent"_s, std::nullopt};
    }
    QString kind() const override { return u"fixed"_s; }
};

// A school whose register holds one incident flagged for the guardian.
Stores withPendingNotice(const QString& studentId = u"stu-001"_s) {
    Stores stores = Stores::demonstration();
    ConductInput in;
    in.schoolId = kNhh;
    in.studentId = studentId;
    in.kind = u"incident"_s;
    in.date = u"2026-08-13"_s;
    in.category = u"Lateness"_s;
    in.description = u"Arrived 40 minutes late"_s;
    in.action = u"Warned"_s;
    in.reportedBy = u"stf-004"_s;
    // Without this flag the record would be logged but no notice would be pending.
    in.notifyParent = true;
    const std::optional<ConductRecord> r = logConductRecord(stores, in);
    Q_ASSERT(r);
    return stores;
}

// Call it only while a notice is pending, since first() must not be used on an empty list. A
// freshly logged record stands at the front of the register.
QString pendingId(const Stores& stores) {
    return pendingGuardianNotices(stores, kNhh).first().id;
}

} // namespace

class TestConductSms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The description has no full stop and the action has one, yet each ends with exactly one in
    // the message. The ISO date is written out as 13 Aug 2026.
    void messageSummarisesTheRecord() {
        ConductRecord r;
        r.studentName = u"Amani Njoroge"_s;
        r.className = u"Form 2"_s;
        r.kind = u"incident"_s;
        r.date = u"2026-08-13"_s;
        r.category = u"Lateness"_s;
        r.description = u"Arrived 40 minutes late"_s;
        r.action = u"Warned."_s;
        QCOMPARE(conductSmsMessage(r), u"Conduct notice for Amani Njoroge (Form 2): incident on "
                                       u"13 Aug 2026 — Lateness. Arrived 40 minutes late. "
                                       u"Action: Warned."_s);
        // The description alone is longer than the limit checked here, so the message can only
        // pass if it was shortened.
        r.description = QString(400, u'x');
        QVERIFY(conductSmsMessage(r).size() < 300); // the description is cut, not the notice
    }

    void refusals_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("already sent") << u"sent"_s << u"No guardian notice is pending"_s;
        QTest::newRow("guardian SMS off") << u"off"_s << u"turned off"_s;
        QTest::newRow("no guardian phone") << u"nophone"_s << u"has no guardian phone number"_s;
    }
    // Starts from a notice that could be sent and applies one situation to it, so the reason given
    // can only come from that change. Planning and sending are both tried on the same Stores.
    void refusals() {
        QFETCH(QString, situation);
        QFETCH(QString, refusal);
        Stores stores = withPendingNotice();
        const QString id = pendingId(stores);
        // Marks the notice directly in the register, with no SMS involved.
        if (situation == u"sent")
            markGuardianNotified(stores, kNhh, id);
        if (situation == u"off") {
            SchoolSettings s = schoolSettings(stores, kNhh);
            // The switch for absence SMS governs conduct notices too.
            s.notifications.absenceSms = false;
            setSchoolSettings(stores, kNhh, s);
        }
        if (situation == u"nophone")
            for (Student& s : stores.students.base)
                if (s.id == u"stu-001")
                    s.guardians.clear();

        const ConductSmsPlan plan = planConductSms(stores, kNhh, id);
        QVERIFY(!plan.batch);
        QVERIFY2(plan.refusal.contains(refusal), qPrintable(plan.refusal));
        FixedGateway gateway;
        // Counted before the send, so that a campaign created by a refused send would show up.
        const qsizetype campaigns = campaignsFor(stores, kNhh).size();
        // Sending must refuse by itself, without relying on the caller to have looked at the plan
        // first. The gateway is not called and no campaign is stored.
        const ConductSmsResult result = sendConductSms(stores, kNhh, id, u"Head"_s, gateway);
        QVERIFY(!result.send.sent());
        QCOMPARE(gateway.calls, 0);
        QCOMPARE(campaignsFor(stores, kNhh).size(), campaigns);
    }

    // Accepted: one message to the first guardian, paid from the credit,
    // and the notice marked sent. Refused by the gateway: the campaign is
    // kept at no cost and the notice stays pending.
    void noticeIsMarkedOnlyWhenTheGatewayAccepts_data() {
        QTest::addColumn<bool>("gatewayFails");
        QTest::newRow("accepted") << false;
        QTest::newRow("gateway unreachable") << true;
    }
    void noticeIsMarkedOnlyWhenTheGatewayAccepts() {
        QFETCH(bool, gatewayFails);
        Stores stores = withPendingNotice();
        const QString id = pendingId(stores);
        const Student student = *studentById(stores, kNhh, u"stu-001"_s);
        // Balance and plan are both taken before sending, as the values that the result is
        // measured against.
        const qint64 creditBefore = creditBalance(stores, kNhh);
        const ConductSmsPlan plan = planConductSms(stores, kNhh, id);
        QVERIFY(plan.batch);
        QCOMPARE(plan.phone, student.guardians.first().phone);
        // A cost of zero would make the balance check at the end the same for both rows and prove
        // nothing.
        QVERIFY(plan.estimate.cost > 0);

        FixedGateway gateway;
        if (gatewayFails)
            gateway.failure = u"Gateway unreachable"_s;
        const ConductSmsResult result = sendConductSms(stores, kNhh, id, u"Head"_s, gateway);
        // True in both rows: sent() tells that a campaign was made, not that the gateway took it.
        // Acceptance shows in record and notAccepted, of which exactly one is set.
        QVERIFY(result.send.sent());
        QCOMPARE(result.send.campaign->recipients.size(), 1);
        QCOMPARE(result.send.campaign->recipients.first().phone, student.guardians.first().phone);
        QCOMPARE(result.record.has_value(), !gatewayFails);
        QCOMPARE(result.notAccepted.has_value(), gatewayFails);
        // Read from the register again, since the pending state must be stored there and not only
        // reported in the result.
        const ConductRecord stored = *conductRecord(stores, kNhh, id);
        QCOMPARE(isPendingNotice(stored), gatewayFails);
        // The credit falls by exactly the planned cost when accepted and stays untouched when the
        // gateway fails.
        QCOMPARE(creditBalance(stores, kNhh),
                 gatewayFails ? creditBefore : creditBefore - plan.estimate.cost);
    }
};

// Runs without any application object, so tests added here must not rely on an event loop.
QTEST_APPLESS_MAIN(TestConductSms)
#include "tst_conductsms.moc"
