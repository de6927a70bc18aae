/*
 * Checks the phone rules, simulated replies, message numbering and delivery outcomes of the SMS
 * gateway against fixed expectations. Rows built in a _data slot feed the slot of the same base
 * name, which reads the columns back by name. A phone string goes through validation and
 * normalising first and then through a one-message send, so the two paths have to agree on what is
 * accepted. The gateways are local objects given their first message number at construction, so no
 * numbering carries over from one test to another.
 */
#include "core/communication/smsgateway.h"

#include <QSet>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

class TestSmsGateway : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The accepted rows share one shape once spaces and hyphens are gone: +254 or a leading 0,
    // then 7 or 1, then eight more digits. For example, 0712 000 000 loses its spaces and its 0
    // becomes +254, which gives +254712000000.
    void phones_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("dialled");

        QTest::newRow("international with spaces")
            << u"+254 712 000 000"_s << true << u"+254712000000"_s;
        QTest::newRow("international with hyphens")
            << u"+254-112-000000"_s << true << u"+254112000000"_s;
        QTest::newRow("national 07") << u"0712000000"_s << true << u"+254712000000"_s;
        QTest::newRow("national 07 with spaces") << u"0712 000 000"_s << true << u"+254712000000"_s;
        QTest::newRow("national 01 with spaces") << u"0110 000 000"_s << true << u"+254110000000"_s;
        QTest::newRow("national with hyphens") << u"0712-000-000"_s << true << u"+254712000000"_s;
        QTest::newRow("other country") << u"+255712000000"_s << false << u"+255712000000"_s;
        QTest::newRow("Kenyan but not mobile")
            << u"+254 812 000 000"_s << false << u"+254812000000"_s;
        // A refused number still loses its separators but gains no country code, so this one comes
        // back with its 0 in place.
        QTest::newRow("national 08") << u"0812000000"_s << false << u"0812000000"_s;
        QTest::newRow("national one digit short") << u"071200000"_s << false << u"071200000"_s;
        QTest::newRow("national one digit long") << u"07120000000"_s << false << u"07120000000"_s;
        QTest::newRow("without the plus") << u"254712000000"_s << false << u"254712000000"_s;
        QTest::newRow("without the 0") << u"712000000"_s << false << u"712000000"_s;
        QTest::newRow("international one digit long")
            << u"+2547120000000"_s << false << u"+2547120000000"_s;
        QTest::newRow("letter inside") << u"+254 712 000 00a"_s << false << u"+25471200000a"_s;
        QTest::newRow("empty") << QString() << false << QString();
    }

    void phones() {
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        QFETCH(QString, dialled);
        QCOMPARE(isValidSmsPhone(stored), accepted);
        QCOMPARE(gatewayPhone(stored), dialled);

        SimulatedSmsGateway gateway(1);
        const GatewayReply reply = gateway.sendToGateway({{stored, u"Hello"_s}});
        // The size is compared first because a failed QCOMPARE leaves the function, and first()
        // needs a list that is not empty.
        QCOMPARE(reply.recipients.size(), 1);
        const GatewayRecipientReply& r = reply.recipients.first();
        QCOMPARE(isAccepted(r), accepted);
        QCOMPARE(r.statusCode, accepted ? 101 : 403);
        QCOMPARE(r.status, accepted ? u"Success"_s : u"InvalidPhoneNumber"_s);
        // Hello fits one segment, so an accepted message costs 0.80, while a refused one is listed
        // at no cost.
        QCOMPARE(r.cost, accepted ? u"KES 0.80"_s : u"KES 0.00"_s);
        QCOMPARE(r.messageId, accepted ? u"ATXid_00000001"_s : u"None"_s);
    }

    void replyOfABatch() {
        SimulatedSmsGateway gateway(7);
        // The 161 letters take two segments and cost 1.60, the second number is refused at 0.00,
        // and the short third text costs 0.80. That makes the 2.40 and the 2/3 in the summary
        // message.
        const GatewayReply reply = gateway.sendToGateway({
            {u"0712 000 001"_s, QString(161, u'a')},
            {u"+255 712 000 002"_s, u"Rejected"_s},
            {u"+254 722 000 003"_s, u"Short"_s},
        });
        QCOMPARE(reply.message, u"Sent to 2/3 Total Cost: KES 2.40"_s);
        QCOMPARE(reply.failure, std::nullopt);
        // A refused recipient keeps its place in the reply, so entries line up with the messages
        // sent. The ids go from 7 straight to 8 across it.
        const QList<GatewayRecipientReply> expected{
            {u"+254712000001"_s, u"Success"_s, 101, u"ATXid_00000007"_s, u"KES 1.60"_s},
            {u"+255712000002"_s, u"InvalidPhoneNumber"_s, 403, u"None"_s, u"KES 0.00"_s},
            {u"+254722000003"_s, u"Success"_s, 101, u"ATXid_00000008"_s, u"KES 0.80"_s},
        };
        QCOMPARE(reply.recipients, expected);
        // Only accepted messages take a number.
        QCOMPARE(gateway.nextMessageNumber(), qint64(9));
    }

    void messageIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<qint64>>("number");

        QTest::newRow("first") << u"ATXid_00000001"_s << std::optional<qint64>(1);
        // Eight digits are the padded minimum and not a limit, so a nine-digit number has to be
        // read in full.
        QTest::newRow("past eight digits")
            << u"ATXid_123456789"_s << std::optional<qint64>(123456789);
        QTest::newRow("rejected") << u"None"_s << std::optional<qint64>();
        QTest::newRow("another gateway's form") << u"ATX1"_s << std::optional<qint64>();
        QTest::newRow("prefix alone") << u"ATXid_"_s << std::optional<qint64>();
        // Digits followed by anything else give no number, rather than the 1 that a lenient parser
        // would stop at.
        QTest::newRow("trailing text") << u"ATXid_0001x"_s << std::optional<qint64>();
    }

    void messageIds() {
        QFETCH(QString, id);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(gatewayNumberOf(id), number);
        // The round trip starts from the number, since ids without one have nothing to format.
        if (number)
            QCOMPARE(gatewayNumberOf(gatewayMessageIdFor(*number)), number);
    }

    void deliveryOutcomes() {
        // Over many numbers every outcome occurs, only failures carry a
        // reason, and the same phone and campaign always give the same outcome.
        QSet<QString> seen;
        for (int i = 0; i < 400; ++i) {
            // The largest value added is 399 * 7919 = 3159681, so the number stays at eight digits
            // and the phone keeps its valid length.
            const QString phone = u"+254 7"_s + QString::number(10000000 + i * 7919);
            const SmsDelivery d = deliveryOutcome(phone, u"fee-reminder-4"_s);
            seen.insert(d.status);
            if (d.status == u"failed")
                QCOMPARE(d.failureReason, u"DeliveryFailure — handset unreachable"_s);
            else
                QCOMPARE(d.failureReason, std::nullopt);
            QCOMPARE(deliveryOutcome(phone, u"fee-reminder-4"_s), d);
            // A new gateway with a default first argument must give the same outcome, so the
            // result cannot depend on earlier calls to a gateway.
            QCOMPARE(SimulatedSmsGateway(1).deliveryFor({}, phone, u"fee-reminder-4"_s), d);
        }
        // Comparing whole sets fails both when one of the four outcomes never turns up and when an
        // unexpected fifth one does.
        QCOMPARE(seen, (QSet<QString>{u"delivered"_s, u"sent"_s, u"queued"_s, u"failed"_s}));
    }
};

QTEST_APPLESS_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
