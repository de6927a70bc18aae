/*
 * Checks how gateway delivery reports change the stored recipients of a campaign. A table test
 * maps the gateway's words to stored statuses. A second test feeds several reports into one store,
 * so its steps depend on the statuses left by the steps before them, and it inspects both the
 * returned outcome and the store.
 */
#include "core/communication/deliveryreports.h"
#include "core/communication/smscampaigns.h"
#include "core/store/stores.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

// One campaign of two accepted messages, both still on their way.
Stores withCampaign() {
    Stores stores;
    SmsCampaign c;
    c.id = u"sms-1"_s;
    c.schoolId = u"sch-a"_s;
    for (int i = 0; i < 2; ++i) {
        SmsRecipient r;
        r.id = u"smr-1-"_s + QString::number(i);
        r.messageId = u"GW-"_s + QString::number(i);
        r.status = u"sent"_s;
        r.cost = 80;
        c.recipients.append(r);
    }
    c.totalCost = 160;
    stores.sms.campaigns.append(c);
    // Marks the campaigns as already built, so reading them does not add demonstration campaigns
    // beside this one.
    stores.sms.campaignsBuilt = true;
    return stores;
}

} // namespace

class TestDeliveryReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("status");
        QTest::newRow("Success") << u"Success"_s << u"delivered"_s;
        QTest::newRow("any case") << u" delivered "_s << u"delivered"_s;
        QTest::newRow("Failed") << u"Failed"_s << u"failed"_s;
        QTest::newRow("Rejected") << u"Rejected"_s << u"failed"_s;
        QTest::newRow("Buffered") << u"Buffered"_s << u"sent"_s;
        QTest::newRow("Queued") << u"Queued"_s << u"queued"_s;
        // An unknown word yields no status; value_or in the test turns that into an empty string,
        // so one column holds both outcomes.
        QTest::newRow("unknown") << u"Teleported"_s << QString();
    }
    void statusWords() {
        QFETCH(QString, word);
        QFETCH(QString, status);
        QCOMPARE(deliveryStatusOf(word).value_or(QString()), status);
    }

    // Reports settle a message once; a late or repeated one changes nothing,
    // and the charge stays with the message the gateway took.
    void reportsSettleOnce() {
        Stores stores = withCampaign();
        // With the third member left empty, the recorded reason is DeliveryFailure.
        const auto failed = applyDeliveryReport(stores, {u"GW-1"_s, u"Failed"_s, {}});
        QVERIFY(failed);
        QCOMPARE(failed->recipientId, u"smr-1-1"_s);
        QCOMPARE(failed->status, u"failed"_s);
        QCOMPARE(failed->failureReason, u"DeliveryFailure"_s);
        QVERIFY(failed->changed);

        const auto late = applyDeliveryReport(stores, {u"GW-1"_s, u"Success"_s, {}});
        QVERIFY(late);
        QVERIFY(!late->changed);
        QCOMPARE(stores.sms.campaigns.first().recipients.at(1).status, u"failed"_s);
        // No opening credit is set here, so the balance is 0 - 2 x 80 = -160: the failed message
        // still counts.
        QCOMPARE(creditBalance(stores, u"sch-a"_s), -160);

        const auto delivered = applyDeliveryReport(stores, {u"GW-0"_s, u"Success"_s, {}});
        QVERIFY(delivered && delivered->changed);
        QCOMPARE(stores.sms.campaigns.first().recipients.at(0).failureReason, std::nullopt);

        QCOMPARE(applyDeliveryReport(stores, {u"GW-9"_s, u"Success"_s, {}}), std::nullopt);
        QCOMPARE(applyDeliveryReport(stores, {u"None"_s, u"Success"_s, {}}), std::nullopt);
        // GW-0 exists, so the empty result comes from the unknown word and not from a missing
        // message.
        QCOMPARE(applyDeliveryReport(stores, {u"GW-0"_s, u"Teleported"_s, {}}), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestDeliveryReports)
#include "tst_deliveryreports.moc"
