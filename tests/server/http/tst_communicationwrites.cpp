/*
 * Drives the announcement, SMS campaign and top-up writes of a real SchoolService over HTTP, then
 * compares status codes, issued ids, audit rows, credit and the next bootstrap. A fresh service
 * with an empty audit log is started before every test and data row, so expected ids and balances
 * depend only on what that test does. Two tests start the service again with gateway settings, one
 * against an in-process fake gateway and one against an address that cannot be reached. Money is
 * converted to whole cents before it is compared.
 */
#include "core/communication/announcements.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsgateway.h"
#include "core/communication/smsmoney.h"
#include "core/people/students.h"
#include "core/store/bootstrap.h"
#include "core/store/stores.h"
#include "fakebulksms.h"
#include "server/http/schoolservice.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::FakeBulkSms;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

// Both users may send campaigns and buy credit for sch-nhh, so a test can switch between them
// without changing the expected status.
const QString kPrincipal = u"usr-001"_s;
const QString kBursar = u"usr-012"_s;
// Given to the service as its callback token and repeated in the report path; a delivery report is
// admitted only when the two match.
const QByteArray kToken = "delivery-token-0123456789";

// Port 0 lets the system pick a free port, so the address is known only after start(). The
// :memory: database vanishes with its connection, so nothing carries over to the next test.
ServiceOptions inMemory() {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    return options;
}

// A valid message by default; refusal rows change one field of it, so the answer can be traced to
// that field.
QJsonObject compose(const QString& body = u"Closing day is on Friday."_s) {
    return {{u"channel"_s, u"Email"_s}, {u"audience"_s, u"all-parents"_s}, {u"body"_s, body}};
}

// Two students' first guardians of the first demonstration school.
QJsonObject campaign(const QString& templateKey = u"fee-reminder"_s) {
    // Two student ids give two recipients, in this order, which later checks rely on when they
    // index recipients 0 and 1. The label is the caller's own text and comes back as groupLabel.
    return {{u"templateKey"_s, templateKey},
            {u"group"_s, QJsonObject{{u"kind"_s, u"students"_s},
                                     {u"studentIds"_s, QJsonArray{u"stu-001"_s, u"stu-002"_s}},
                                     {u"label"_s, u"Fee arrears — 2 selected students"_s}}}};
}

// The amount is in whole currency units: 500 here raises the balance by 50000 cents.
QJsonObject topUp(double amount = 500) {
    return {{u"amount"_s, amount}};
}

// What a gateway posts: a form, with no user and no access key.
HttpAnswer postForm(const QUrl& base, const QString& path, const QByteArray& form) {
    // ServiceClient is not used here because these posts must carry a form body and no user.
    // setPath() replaces the whole path of the base address and keeps its host and port.
    QNetworkAccessManager manager;
    QUrl url = base;
    url.setPath(path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager.post(request, form);
    QEventLoop loop;
    // The local loop blocks until the reply has finished, so status and body are complete when
    // read. If no HTTP answer arrived at all, the status attribute is unset and toInt() gives 0.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // The reply is owned by the local manager and goes away with it at the latest, so everything
    // needed is copied into the answer first.
    reply->deleteLater();
    return answer;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data only supplies the rows for the
// slot of the same name. The members above the slots are helpers and are not run by themselves.
class TestCommunicationWrites : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

    // Also called inside a test to swap the default service for one with other options; whatever
    // the earlier service held in memory is lost. The client is built last because it needs the
    // address the service is listening on.
    void start(ServiceOptions options = inMemory()) {
        m_client.reset();
        m_service = std::make_unique<SchoolService>(std::move(options));
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    // The school as a client sees it after signing in.
    Stores loaded(const QString& user = kPrincipal) {
        // Decodes the bootstrap into the core stores, so tests can read balances and campaigns
        // through core functions instead of raw JSON. A decoding error is printed as a warning and
        // the caller's comparisons decide the result.
        Stores stores;
        const HttpAnswer answer = m_client->get(u"/api/bootstrap"_s, user);
        const std::optional<QString> error = applyBootstrap(stores, answer.json());
        if (error)
            qWarning("bootstrap: %s", qPrintable(*error));
        return stores;
    }
    // Counts over the service's own connection, because an in-memory SQLite database cannot be
    // seen from a separately opened one. The count covers all schools and all kinds of write.
    qint64 auditRows() const {
        QSqlQuery q(m_service->database()->connection());
        q.exec(u"SELECT COUNT(*) FROM audit_log"_s);
        q.next();
        return q.value(0).toLongLong();
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so one row cannot
    // use up ids or credit of the next.
    void init() { start(); }
    void cleanup() {
        m_client.reset();
        m_service.reset();
    }

    void writesByRole_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        // Each role expands to three rows, one for each kind of write. The deputy's 200, 200, 403,
        // for example, means messages and campaigns are allowed but buying credit is not; only
        // principal and bursar may do that.
        const struct {
            const char* role;
            const char16_t* user;
            int message, send, topUp;
        } roles[] = {
            {"principal", u"usr-001", 200, 200, 200},     {"deputy", u"usr-002", 200, 200, 403},
            {"teacher", u"usr-003", 403, 403, 403},       {"bursar", u"usr-012", 200, 200, 200},
            {"administrator", u"usr-013", 200, 200, 403}, {"parent", u"usr-021", 403, 403, 403},
        };
        for (const auto& r : roles) {
            const QString user = QString::fromUtf16(r.user);
            QTest::addRow("message, %s", r.role) << u"messages"_s << user << r.message;
            QTest::addRow("campaign, %s", r.role) << u"sms-campaigns"_s << user << r.send;
            QTest::addRow("top-up, %s", r.role) << u"sms-top-ups"_s << user << r.topUp;
        }
    }
    void writesByRole() {
        QFETCH(QString, kind);
        QFETCH(QString, user);
        QFETCH(int, status);
        const QJsonObject body = kind == u"messages"        ? compose()
                                 : kind == u"sms-campaigns" ? campaign()
                                                            : topUp();
        // Read as the principal whatever user the row tests, so the two snapshots can be compared
        // byte for byte.
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kPrincipal).body;
        const HttpAnswer answer = m_client->post(u"/api/writes/"_s + kind, user, body);
        QCOMPARE(answer.status, status);
        // One accepted write leaves exactly one audit row, even a campaign, which stores two
        // recipients and a message log entry. A refused write leaves none.
        QCOMPARE(auditRows(), status == 200 ? 1 : 0);
        if (status != 200) {
            QCOMPARE(answer.errorCode(), u"forbidden"_s);
            QCOMPARE(m_client->get(u"/api/bootstrap"_s, kPrincipal).body, before);
        }
    }

    void refusals_data() {
        // The statuses separate two cases: 400 for a field that is malformed or names something
        // unknown, 409 for a well-formed request that cannot be carried out.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mentions");
        QJsonObject sms = compose();
        sms[u"channel"_s] = u"SMS"_s;
        QTest::newRow("SMS is sent, not composed") << u"messages"_s << sms << 400 << u"channel"_s;
        QTest::newRow("blank body") << u"messages"_s << compose(u"   "_s) << 400 << u"body"_s;
        QJsonObject otherClass = compose();
        otherClass[u"audience"_s] = u"class:Grade 8"_s;
        QTest::newRow("another school's class")
            << u"messages"_s << otherClass << 400 << u"audience"_s;
        QTest::newRow("unknown template")
            << u"sms-campaigns"_s << campaign(u"no-such"_s) << 400 << u"templateKey"_s;
        // Numbers in place of text ids must be refused as bad input. Were they skipped instead,
        // the group would be empty and the answer would be the 409 for no recipients.
        QJsonObject badIds = campaign();
        badIds[u"group"_s] = QJsonObject{
            {u"kind"_s, u"students"_s}, {u"studentIds"_s, QJsonArray{1, 2}}, {u"label"_s, u"x"_s}};
        QTest::newRow("ids that are not texts")
            << u"sms-campaigns"_s << badIds << 400 << u"studentIds"_s;
        QJsonObject stream = campaign();
        stream[u"group"_s] = QJsonObject{{u"kind"_s, u"stream"_s}, {u"name"_s, u"9 Nowhere"_s}};
        QTest::newRow("unknown stream") << u"sms-campaigns"_s << stream << 400 << u"name"_s;
        // The announcement template needs a text of its own and campaign() supplies none, so the
        // request is well formed but has nothing to send.
        QJsonObject empty = campaign(u"announcement"_s);
        QTest::newRow("empty announcement")
            << u"sms-campaigns"_s << empty << 409 << u"The announcement text is empty."_s;
        // An id from another school is treated as matching nobody: the answer is the one for an
        // empty group and does not say that the student exists elsewhere.
        QJsonObject nobody = campaign();
        nobody[u"group"_s] = QJsonObject{{u"kind"_s, u"students"_s},
                                         {u"studentIds"_s, QJsonArray{u"stu-012"_s}},
                                         {u"label"_s, u"x"_s}};
        QTest::newRow("another school's students")
            << u"sms-campaigns"_s << nobody << 409 << u"The selected group has no recipients."_s;
        // Zero is the boundary: an amount has to be greater than 0 to be accepted.
        QTest::newRow("top-up of 0") << u"sms-top-ups"_s << topUp(0) << 400 << u"amount"_s;
        QTest::newRow("negative top-up") << u"sms-top-ups"_s << topUp(-5) << 400 << u"amount"_s;
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, mentions);
        // All rows run as the principal, who passes the role check for every kind, so a refusal
        // here comes from the body and not from rights.
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kPrincipal).body;
        const HttpAnswer answer = m_client->post(u"/api/writes/"_s + kind, kPrincipal, body);
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.errorMessage().contains(mentions), qPrintable(answer.errorMessage()));
        QCOMPARE(auditRows(), 0);
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, kPrincipal).body, before);
    }

    // A fresh service numbers its own records from the start: its
    // demonstration campaigns are set apart. The log counter is shared by
    // both ways of logging.
    void numbersOfAFreshService() {
        const HttpAnswer first = m_client->post(u"/api/writes/messages"_s, kPrincipal, compose());
        QCOMPARE(first.status, 200);
        // The log counter starts at 101. The campaign below takes 102 for its log entry and the
        // other school's message takes 103.
        QCOMPARE(first.json()[u"entry"_s][u"id"_s].toString(), u"msg-new-101"_s);

        const HttpAnswer sent = m_client->post(u"/api/writes/sms-campaigns"_s, kBursar, campaign());
        QCOMPARE(sent.status, 200);
        const QJsonObject c = sent.json()[u"campaign"_s].toObject();
        QCOMPARE(c[u"id"_s].toString(), u"sms-1"_s);
        // A recipient id joins the campaign number and the position in the group: campaign 1 gives
        // smr-1-0 and smr-1-1.
        QCOMPARE(c[u"recipients"_s][0][u"id"_s].toString(), u"smr-1-0"_s);
        QCOMPARE(c[u"recipients"_s][1][u"id"_s].toString(), u"smr-1-1"_s);
        QCOMPARE(c[u"recipients"_s][0][u"messageId"_s].toString(), u"ATXid_00000001"_s);
        QCOMPARE(c[u"groupLabel"_s].toString(), u"Fee arrears — 2 selected students"_s);
        QCOMPARE(sent.json()[u"logEntry"_s][u"id"_s].toString(), u"msg-new-102"_s);
        QCOMPARE(sent.json()[u"gateway"_s].toString(), u"simulator"_s);

        // Numbers run across schools.
        const HttpAnswer other =
            m_client->post(u"/api/writes/messages"_s, u"usr-014"_s, compose(u"Second"_s));
        QCOMPARE(other.json()[u"entry"_s][u"id"_s].toString(), u"msg-new-103"_s);
        const HttpAnswer again =
            m_client->post(u"/api/writes/sms-campaigns"_s, kPrincipal, campaign());
        QCOMPARE(again.json()[u"campaign"_s][u"id"_s].toString(), u"sms-2"_s);
        // The simulator numbers messages on its own counter: the first campaign used 1 and 2 for
        // its two recipients, so this one begins at 3. Plain messages do not advance it.
        QCOMPARE(again.json()[u"campaign"_s][u"recipients"_s][0][u"messageId"_s].toString(),
                 u"ATXid_00000003"_s);
    }

    // The credit is the service's: a send is charged what the gateway took,
    // a top-up adds, and both come back with the bootstrap.
    void creditAndCampaignsComeBack() {
        const qint64 opening = creditBalance(loaded(), u"sch-nhh"_s);
        const HttpAnswer sent = m_client->post(u"/api/writes/sms-campaigns"_s, kBursar, campaign());
        QCOMPARE(sent.status, 200);
        const qint64 cost = centsFromWireKes(sent.json()[u"campaign"_s][u"totalCost"_s].toDouble());
        // Without this check a send that charged nothing would still satisfy the balance
        // comparison below.
        QVERIFY(cost > 0);
        QCOMPARE(centsFromWireKes(sent.json()[u"balance"_s].toDouble()), opening - cost);

        const HttpAnswer topped =
            m_client->post(u"/api/writes/sms-top-ups"_s, kPrincipal, topUp(500));
        QCOMPARE(topped.status, 200);
        // Cents throughout: a send costing 3.20 would leave opening - 320 + 50000. The top-up is
        // made by another user than the send, yet both act on the same school balance.
        QCOMPARE(centsFromWireKes(topped.json()[u"balance"_s].toDouble()), opening - cost + 500'00);

        const Stores after = loaded(kBursar);
        QCOMPARE(creditBalance(after, u"sch-nhh"_s), opening - cost + 500'00);
        const QList<SmsCampaign> campaigns = campaignsFor(after, u"sch-nhh"_s);
        QVERIFY(!campaigns.isEmpty());
        QCOMPARE(campaigns.first().id, u"sms-1"_s);
        QCOMPARE(campaigns.first().recipients.size(), 2);
        QCOMPARE(campaigns.first().totalCost, cost);
        // A campaign also enters the message log, under the channel "SMS" that the message write
        // itself refuses.
        QCOMPARE(after.announcements.messageLog.first().id, u"msg-new-101"_s);
        QCOMPARE(after.announcements.messageLog.first().channel, u"SMS"_s);
    }

    // The HTTP gateway behind the same write: accepted messages start
    // "sent" and are charged; a rejected number fails and costs nothing;
    // the gateway's delivery report, admitted by its token, settles the
    // status; an unknown token finds nothing.
    void httpGatewayAndDeliveryReports() {
        FakeBulkSms fake;
        ServiceOptions options = inMemory();
        // These settings replace the simulator with the HTTP gateway; start() then discards the
        // service made by init().
        options.sms.kind = SmsGatewaySettings::Kind::Http;
        options.sms.url = fake.url();
        options.sms.username = u"school"_s;
        options.sms.apiKey = "secret-key-0000";
        options.sms.callbackToken = kToken;
        start(options);
        const Stores before = loaded();
        // The number is taken from the seeded data and passed through gatewayPhone(), so the fake
        // compares it in the form the gateway is sent.
        const QString rejectedPhone =
            gatewayPhone(studentById(before, u"sch-nhh"_s, u"stu-002"_s)->guardians.first().phone);
        fake.setMode(FakeBulkSms::Mode::RejectNumber, {rejectedPhone});

        const HttpAnswer sent =
            m_client->post(u"/api/writes/sms-campaigns"_s, kPrincipal, campaign());
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.json()[u"gateway"_s].toString(), u"http"_s);
        // Recipients keep the order of the student ids, so index 0 is stu-001, accepted, and index
        // 1 is stu-002, whose number is rejected.
        const QJsonArray r = sent.json()[u"campaign"_s][u"recipients"_s].toArray();
        QCOMPARE(r[0][u"status"_s].toString(), u"sent"_s);
        QCOMPARE(r[0][u"messageId"_s].toString(), u"ATPid_fake0001"_s);
        QCOMPARE(r[1][u"status"_s].toString(), u"failed"_s);
        QCOMPARE(r[1][u"failureReason"_s].toString(), u"Invalid phone number"_s);
        QCOMPARE(r[1][u"cost"_s].toDouble(), 0.0);
        QCOMPARE(fake.requests().size(), 2); // one per distinct text
        QCOMPARE(fake.requests().first().apiKey, QByteArray("secret-key-0000"));

        const QString path = u"/api/sms/delivery-reports/"_s + QString::fromUtf8(kToken);
        // The id is the one the fake gave the accepted recipient; it is how a report finds its
        // message.
        const QByteArray form = "id=ATPid_fake0001&status=Failed&failureReason=UserInBlacklist";
        QCOMPARE(
            postForm(m_service->baseUrl(), u"/api/sms/delivery-reports/wrong-token-000000"_s, form)
                .status,
            404);
        const HttpAnswer report = postForm(m_service->baseUrl(), path, form);
        QCOMPARE(report.status, 200);
        // The changed flag also shows that the post with the wrong token had not already altered
        // the status.
        QCOMPARE(report.json()[u"changed"_s].toBool(), true);
        // A late "Success" does not undo a final status.
        const HttpAnswer late =
            postForm(m_service->baseUrl(), path, "id=ATPid_fake0001&status=Success");
        // A report that comes too late is answered with 200 and changed false, not as an error. An
        // unknown message id gives 404 even with the right token.
        QCOMPARE(late.status, 200);
        QCOMPARE(late.json()[u"changed"_s].toBool(), false);
        QCOMPARE(postForm(m_service->baseUrl(), path, "id=ATPid_nobody&status=Success").status,
                 404);

        const SmsRecipient stored = campaignsFor(loaded(), u"sch-nhh"_s).first().recipients.first();
        QCOMPARE(stored.status, u"failed"_s);
        QCOMPARE(stored.failureReason, u"UserInBlacklist"_s);
    }

    // A gateway that cannot be reached: the send is kept with every
    // recipient failed for the gateway's reason, and nothing is charged.
    void gatewayDownChargesNothing() {
        ServiceOptions options = inMemory();
        options.sms.kind = SmsGatewaySettings::Kind::Http;
        // A loopback address where nothing is expected to listen, so the connection fails without
        // leaving the machine; the timeout bounds the wait if it does not fail at once.
        options.sms.url = QUrl(u"http://127.0.0.1:9/version1/messaging"_s);
        options.sms.username = u"school"_s;
        options.sms.apiKey = "secret-key-0000";
        options.sms.timeoutMs = 5000;
        start(options);
        const qint64 opening = creditBalance(loaded(), u"sch-nhh"_s);
        const HttpAnswer sent =
            m_client->post(u"/api/writes/sms-campaigns"_s, kPrincipal, campaign());
        // The write itself succeeds because the campaign is stored; the gateway's trouble is told
        // in gatewayFailure and in each recipient's status.
        QCOMPARE(sent.status, 200);
        QVERIFY(sent.json()[u"gatewayFailure"_s].toString().startsWith(
            u"The SMS gateway could not be reached"_s));
        // The failure text is passed on to the client, so the whole body is searched for the
        // gateway key, which must not appear in it.
        QVERIFY(!sent.body.contains("secret-key-0000"));
        for (const QJsonValue& r : sent.json()[u"campaign"_s][u"recipients"_s].toArray())
            QCOMPARE(r[u"status"_s].toString(), u"failed"_s);
        // Checked in the answer and again in a new bootstrap, so that the reported and the stored
        // balance agree.
        QCOMPARE(centsFromWireKes(sent.json()[u"balance"_s].toDouble()), opening);
        QCOMPARE(creditBalance(loaded(), u"sch-nhh"_s), opening);
    }
};

// Builds a main() with a QCoreApplication, which the network classes need for their event loop,
// without requiring a display.
QTEST_GUILESS_MAIN(TestCommunicationWrites)
#include "tst_communicationwrites.moc"
