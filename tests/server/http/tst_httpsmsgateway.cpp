#include "fakebulksms.h"
#include "server/http/httpsmsgateway.h"

#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::FakeBulkSms;

namespace {

// gatewayFailures searches the failure text for this value, so it must not be a string that could
// turn up there by chance.
const QByteArray kKey = "key-that-must-stay-secret-4711";

SmsGatewaySettings settingsFor(const QUrl& url) {
    SmsGatewaySettings s;
    s.kind = SmsGatewaySettings::Kind::Http;
    s.url = url;
    s.username = u"kitabora-school"_s;
    s.apiKey = kKey;
    s.senderId = u"NHH_SCHOOL"_s;
    s.timeoutMs = 10000;
    return s;
}

// A loopback address nothing listens on.
QUrl closedPort() {
    QTcpServer probe;
    // Port 0 lets the system choose a free port.
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because serverPort() returns 0 once the server has stopped listening.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(u"http://127.0.0.1:%1/version1/messaging"_s.arg(port));
}

} // namespace

class TestHttpSmsGateway : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One request per distinct text; the key travels in the header only, the
    // account, numbers (national forms written +254) and sender in the form.
    void sendsOneRequestPerText() {
        FakeBulkSms fake;
        HttpSmsGateway gateway(settingsFor(fake.url()));
        // The first and third messages share the text Hello and go out together; Other needs a
        // request of its own, which makes two requests for three messages.
        const GatewayReply reply = gateway.sendToGateway({
            {u"0712 000 001"_s, u"Hello"_s},
            {u"+254 712 000 002"_s, u"Other"_s},
            {u"+254-112-000003"_s, u"Hello"_s},
        });
        QCOMPARE(reply.failure, std::nullopt);
        const QList<testing::FakeSmsRequest> requests = fake.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).apiKey, kKey);
        QCOMPARE(requests.at(0).path, QByteArray("/version1/messaging"));
        const QUrlQuery& form = requests.at(0).form;
        QCOMPARE(form.queryItemValue(u"username"_s), u"kitabora-school"_s);
        // The default decoding of QUrlQuery leaves an encoded plus sign as %2B, so the numbers are
        // compared fully decoded.
        QCOMPARE(form.queryItemValue(u"to"_s, QUrl::FullyDecoded),
                 u"+254712000001,+254112000003"_s);
        QCOMPARE(form.queryItemValue(u"message"_s, QUrl::FullyDecoded), u"Hello"_s);
        QCOMPARE(form.queryItemValue(u"from"_s), u"NHH_SCHOOL"_s);
        QVERIFY(!form.hasQueryItem(u"apiKey"_s));

        QCOMPARE(reply.recipients.size(), 3);
        QStringList ids;
        for (const GatewayRecipientReply& r : reply.recipients) {
            QVERIFY(isAccepted(r));
            ids.append(r.messageId);
        }
        // The fake numbers its ids in request order: Hello takes 0001 and 0002 for its two
        // numbers, Other takes 0003. Put back in message order this reads 0001, 0003, 0002.
        QCOMPARE(ids, (QStringList{u"ATPid_fake0001"_s, u"ATPid_fake0003"_s, u"ATPid_fake0002"_s}));
        QCOMPARE(gateway.deliveryFor(reply.recipients.first(), {}, {}).status, u"sent"_s);
    }

    // A number the gateway rejects, and one that fails the Kenyan mobile
    // check and is never sent at all.
    void rejectedNumbers() {
        FakeBulkSms fake;
        fake.setMode(FakeBulkSms::Mode::RejectNumber, {u"+254712000002"_s});
        HttpSmsGateway gateway(settingsFor(fake.url()));
        // The third number starts with +255, not +254, so it must be missing from the request and
        // still get a 403 entry in the reply.
        const GatewayReply reply = gateway.sendToGateway({
            {u"+254712000001"_s, u"Hi"_s},
            {u"+254712000002"_s, u"Hi"_s},
            {u"+255712000003"_s, u"Hi"_s},
        });
        QCOMPARE(reply.failure, std::nullopt);
        QCOMPARE(fake.requests().size(), 1);
        QCOMPARE(fake.requests().first().form.queryItemValue(u"to"_s, QUrl::FullyDecoded),
                 u"+254712000001,+254712000002"_s);
        QVERIFY(isAccepted(reply.recipients.at(0)));
        QCOMPARE(reply.recipients.at(1).statusCode, 403);
        QCOMPARE(reply.recipients.at(1).messageId, u"None"_s);
        QCOMPARE(reply.recipients.at(2).statusCode, 403);
    }

    // Unreachable, or refusing the account: the send fails as a whole with
    // a reason that never quotes the key.
    void gatewayFailures_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("down") << false << u"The SMS gateway could not be reached: "_s;
        QTest::newRow("refuses the key")
            << true << u"The SMS gateway refused the send (HTTP 401): The supplied key is w"_s;
    }
    void gatewayFailures() {
        QFETCH(bool, reachable);
        QFETCH(QString, reasonStart);
        FakeBulkSms fake;
        fake.setMode(FakeBulkSms::Mode::Refuse);
        // In the unreachable case the fake still runs, but the gateway is pointed at the closed
        // port.
        HttpSmsGateway gateway(settingsFor(reachable ? fake.url() : closedPort()));
        const GatewayReply reply =
            gateway.sendToGateway({{u"+254712000001"_s, u"A"_s}, {u"+254712000002"_s, u"B"_s}});
        QVERIFY(reply.failure);
        QVERIFY2(reply.failure->startsWith(reasonStart), qPrintable(*reply.failure));
        QVERIFY(!reply.failure->contains(QString::fromUtf8(kKey)));
        // Entries that come with a failed send must not look accepted, or a caller going through
        // them would count messages that never left.
        for (const GatewayRecipientReply& r : reply.recipients) {
            QVERIFY(!isAccepted(r));
            QCOMPARE(r.messageId, u"None"_s);
        }
    }
};

// Provides a QCoreApplication, whose event loop the network classes need, without a GUI.
QTEST_GUILESS_MAIN(TestHttpSmsGateway)
#include "tst_httpsmsgateway.moc"
