/*
 * Checks SMS campaigns from estimate to stored record: a send picks its recipients, renders the
 * text, weighs the cost against the school's credit, passes the messages to a gateway, then stores
 * a campaign and adds a log entry. The tests follow both outcomes, a refusal that leaves the store
 * untouched and a send that goes on record even when the gateway fails. Amounts are whole cents,
 * so 240 is KES 2.40. Demonstration campaigns are built on the first read unless campaignsBuilt is
 * set, so most tests set that flag before they read or send.
 */
#include "core/communication/messagelog.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsmoney.h"
#include "core/store/stores.h"
#include "smsfixture.h"

#include <QTest>

using namespace kitabora;
using namespace kitabora::testing;
using namespace Qt::StringLiterals;

// Lets a test-data column hold an SmsGroup, as the refusals table needs. The macro specialises a
// Qt template and therefore stands outside any other namespace.
Q_DECLARE_METATYPE(kitabora::SmsGroup)

namespace {

// Three students with valid numbers: three 1-segment messages, 2.40.
const SmsGroup kThree = SmsGroup::students({u"stu-t-1"_s, u"stu-t-3"_s, u"stu-t-4"_s}, u"Three"_s);

// The stores as a load leaves them: campaigns filled (here: none), so no
// demonstration campaign is built.
void loadedWithoutCampaigns(Stores& stores) {
    // prepare comes first because it fills the store; the list is emptied and the flag set
    // afterwards, so campaign numbers start at 1 and nothing is spent before the test begins.
    prepare(stores);
    stores.sms.campaigns.clear();
    stores.sms.campaignsBuilt = true;
}

// Joins both ids of a recipient in one string, so a single comparison checks the numbering and the
// order.
QStringList ids(const QList<SmsRecipient>& recipients) {
    QStringList out;
    for (const SmsRecipient& r : recipients)
        out.append(r.id + u' ' + r.messageId);
    return out;
}

// A gateway whose answers a test chooses.
class ScriptedGateway final : public SmsGateway {
public:
    // When set, the whole call fails: the reply carries this text and no recipients, whatever
    // answers says.
    std::optional<QString> failure;
    qsizetype answers = -1; // answer only the first n messages; -1 for all
    // Counted before the failure check, so a failed call counts too. The refusals test relies on
    // it to prove that the gateway was not reached.
    int calls = 0;

    GatewayReply sendToGateway(const QList<GatewayMessage>& messages) override {
        ++calls;
        GatewayReply reply;
        reply.failure = failure;
        if (failure)
            return reply;
        // With answers at 2 and three messages, the loop replies for indexes 0 and 1 and leaves
        // the last message without an answer. Ids restart at REAL-0 with every call.
        for (qsizetype i = 0; i < messages.size() && (answers < 0 || i < answers); ++i)
            reply.recipients.append({messages.at(i).phone, u"Success"_s, 101,
                                     u"REAL-"_s + QString::number(i), u"KES 0.80"_s});
        return reply;
    }
    SmsDelivery deliveryFor(const GatewayRecipientReply&, const QString&,
                            const QString&) const override {
        // Reports every accepted message as sent, so a test can state the status exactly; with the
        // default gateway an accepted message may also end as failed.
        return {u"sent"_s, std::nullopt};
    }
    QString kind() const override { return u"scripted"_s; }
};

} // namespace

class TestSmsCampaigns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void creditCheck_data() {
        QTest::addColumn<qint64>("credit");
        QTest::addColumn<QString>("refusal");

        // Three messages at 80 cents need 240. The rows sit well below, one cent below and exactly
        // on that limit, which shows that equality is enough.
        QTest::newRow("short of credit")
            << qint64(200)
            << u"Insufficient SMS credit: this send needs KES 2.40 but the balance is KES 2.00. Top up first."_s;
        QTest::newRow("one cent short")
            << qint64(239)
            << u"Insufficient SMS credit: this send needs KES 2.40 but the balance is KES 2.39. Top up first."_s;
        QTest::newRow("exactly enough") << qint64(240) << QString();
    }

    void creditCheck() {
        QFETCH(qint64, credit);
        QFETCH(QString, refusal);
        Stores stores = Stores::demonstration();
        loadedWithoutCampaigns(stores);
        stores.sms.openingCredit.insert(kSchool, credit);
        const qsizetype logged = stores.announcements.messageLog.size();

        const SmsEstimate estimate =
            estimateSend(stores, kSchool, u"announcement"_s, kThree, u"Hi"_s);
        // One message per student, although stu-t-1 has two guardians. stu-t-3 is included despite
        // having transferred, because the group names the student directly.
        QCOMPARE(estimate.recipients, 3);
        QCOMPARE(twoDecimals(estimate.cost), u"2.40"_s);

        const SmsSendResult result =
            sendCampaign(stores, kSchool, u"announcement"_s, kThree, u"Bursar"_s, u"Hi"_s);
        QCOMPARE(result.refusal, refusal);
        QCOMPARE(result.sent(), refusal.isEmpty());
        QCOMPARE(campaignsFor(stores, kSchool).size(), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(stores.announcements.messageLog.size(), logged + (refusal.isEmpty() ? 1 : 0));
        // With 240 cents the send uses up everything and leaves 0; a refused send leaves the
        // credit as it was.
        QCOMPARE(creditBalance(stores, kSchool), refusal.isEmpty() ? 0 : credit);
    }

    void refusals_data() {
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("templateKey");
        QTest::addColumn<SmsGroup>("group");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal");

        // The templates in the next two rows accept an empty message; only the announcement takes
        // its text from the sender.
        QTest::newRow("blank announcement") << kSchool << u"announcement"_s << kThree << u"  \n "_s
                                            << u"The announcement text is empty."_s;
        QTest::newRow("nobody owes that much")
            << kSchool << u"fee-reminder"_s << SmsGroup::arrears(1'000'000'00) << QString()
            << u"The selected group has no recipients."_s;
        QTest::newRow("student without guardians")
            << kSchool << u"fee-reminder"_s << SmsGroup::guardiansOf(u"stu-t-2"_s) << QString()
            << u"The selected group has no recipients."_s;
        QTest::newRow("school without a current term")
            << u"sch-none"_s << u"closing-day"_s << SmsGroup::school() << QString()
            << u"The selected group has no recipients."_s;
        // The group and the text are valid here, so only the template key can cause the refusal.
        QTest::newRow("unknown template")
            << kSchool << u"no-such"_s << kThree << u"Hi"_s << u"Unknown SMS template."_s;
    }

    void refusals() {
        QFETCH(QString, school);
        QFETCH(QString, templateKey);
        QFETCH(SmsGroup, group);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        Stores stores = Stores::demonstration();
        prepare(stores);
        // KES 10,000.00 is far more than these sends could cost, so no row for this school is
        // refused for lack of credit.
        stores.sms.openingCredit.insert(kSchool, 1'000'000);
        // This read also builds the demonstration campaigns. Taking the copy before the send means
        // both sides of the later comparison hold them.
        const QList<SmsCampaign> campaigns = allCampaigns(stores);
        const QList<MessageLogEntry> log = stores.announcements.messageLog;

        ScriptedGateway gateway;
        const SmsSendResult result =
            sendCampaign(stores, school, templateKey, group, u"Bursar"_s, message, gateway);
        QCOMPARE(result.refusal, refusal);
        QVERIFY(!result.sent());
        // A refusal has to come before the gateway is called, since messages already handed over
        // could not be taken back.
        QCOMPARE(gateway.calls, 0);
        QCOMPARE(allCampaigns(stores), campaigns);
        QCOMPARE(stores.announcements.messageLog, log);
    }

    void sendStoresLogsAndChargesAcceptedNumbers() {
        Stores stores = Stores::demonstration();
        loadedWithoutCampaigns(stores);
        stores.sms.openingCredit.insert(kSchool, 1000);

        // stu-t-2 has no guardian: an empty number the gateway rejects.
        const SmsEstimate estimate =
            estimateSend(stores, kSchool, u"announcement"_s, SmsGroup::school(), u" Hi "_s);
        // The estimate counts the number that will be rejected: 3 x 80 = 240. The text is trimmed
        // before the school's name is added.
        QCOMPARE(estimate, (SmsEstimate{3, 240, u"Hi — Test Hill School"_s}));

        const SmsSendResult result = sendCampaign(stores, kSchool, u"announcement"_s,
                                                  SmsGroup::school(), u"Alice"_s, u" Hi "_s);
        QVERIFY(result.sent());
        const SmsCampaign& c = *result.campaign;
        QCOMPARE(c.templateName, u"General announcement"_s);
        QCOMPARE(c.groupLabel, u"Whole school"_s);
        QCOMPARE(c.sentBy, u"Alice"_s);
        QCOMPARE(c.sentAt, u"2026-08-13 10:15"_s);
        // The three active students in register order, so stu-t-2 is at index 1; the transferred
        // stu-t-3 is left out.
        QCOMPARE(c.recipients.size(), 3);
        const SmsRecipient& rejected = c.recipients.at(1);
        QCOMPARE(rejected.guardianName, u"Parent"_s);
        QCOMPARE(rejected.status, u"failed"_s);
        QCOMPARE(rejected.failureReason, u"Invalid phone number"_s);
        QCOMPARE(rejected.messageId, u"None"_s);
        QCOMPARE(rejected.cost, 0);
        // The rendered text still has its one segment; only the cost drops to 0 for a rejected
        // number.
        QCOMPARE(rejected.segments, 1);
        for (int i : {0, 2}) {
            QCOMPARE(c.recipients.at(i).cost, 80);
            QVERIFY(c.recipients.at(i).status != u"failed" ||
                    c.recipients.at(i).failureReason == u"DeliveryFailure — handset unreachable"_s);
        }
        // Charged for the two accepted numbers, though the estimate counted three.
        QCOMPARE(c.totalCost, 160);
        // The charge is what was accepted and not what was estimated: 1000 - 160 = 840, where the
        // estimate would have left 760.
        QCOMPARE(creditBalance(stores, kSchool), 1000 - 160);
        QCOMPARE(campaignsFor(stores, kSchool).first(), c);

        // The log counts all three recipients, the rejected one included, and its status is sent
        // because the gateway took the others.
        const MessageLogEntry logged = stores.announcements.messageLog.first();
        QCOMPARE(logged, (MessageLogEntry{u"msg-new-101"_s, kSchool, u"SMS"_s, u"Whole school"_s, 3,
                                          u"Hi — Test Hill School"_s, u"sent"_s, u"Alice"_s,
                                          u"2026-08-13 10:15"_s}));
    }

    void longRenderingIsCutForTheLog() {
        Stores stores = Stores::demonstration();
        loadedWithoutCampaigns(stores);
        stores.sms.openingCredit.insert(kSchool, 1'000'00);
        // This group addresses both guardians of one student, unlike the student groups, which
        // write once per student. The empty message is fine because the template brings its own
        // text.
        const SmsSendResult result =
            sendCampaign(stores, kSchool, u"fee-reminder"_s, SmsGroup::guardiansOf(u"stu-t-1"_s),
                         u"Bursar"_s, QString());
        QVERIFY(result.sent());
        QCOMPARE(result.campaign->recipients.size(), 2);
        const QString first = result.campaign->recipients.first().renderedBody;
        QCOMPARE(result.campaign->recipients.first().segments, 2);
        // The log holds one line for the campaign, cut from the text of the first recipient.
        QCOMPARE(stores.announcements.messageLog.first().preview, first.left(61) + u'…');
        QCOMPARE(stores.announcements.messageLog.first().audience, u"Guardians of Zawadi Kerubo"_s);
    }

    void numberingOfAFreshStore() {
        Stores stores = Stores::demonstration();
        loadedWithoutCampaigns(stores);
        stores.sms.openingCredit.insert(kSchool, 1'000'00);

        const SmsSendResult first =
            sendCampaign(stores, kSchool, u"announcement"_s, SmsGroup::school(), u"A"_s, u"Hi"_s);
        QCOMPARE(first.campaign->id, u"sms-1"_s);
        // The last part of a recipient id is its position, rejected numbers included. Gateway
        // numbers go only to accepted messages, so the third recipient gets 2 and not 3.
        QCOMPARE(ids(first.campaign->recipients),
                 (QStringList{u"smr-1-0 ATXid_00000001"_s, u"smr-1-1 None"_s,
                              u"smr-1-2 ATXid_00000002"_s}));
        QCOMPARE(stores.announcements.messageLog.first().id, u"msg-new-101"_s);

        // Composed messages and SMS sends share one numbering.
        QCOMPARE(
            composeMessage(stores, kSchool, u"Email"_s, u"all-parents"_s, u"Hello"_s, u"A"_s)->id,
            u"msg-new-102"_s);

        // Numbers run across schools.
        const SmsSendResult second =
            sendCampaign(stores, u"sch-nhh"_s, u"announcement"_s,
                         SmsGroup::guardiansOf(u"stu-001"_s), u"A"_s, u"Hi"_s);
        // This school needs no credit set by the test, because the demonstration data already
        // gives it an opening balance.
        QCOMPARE(second.campaign->id, u"sms-2"_s);
        QCOMPARE(ids(second.campaign->recipients),
                 (QStringList{u"smr-2-0 ATXid_00000003"_s, u"smr-2-1 ATXid_00000004"_s}));
        QCOMPARE(stores.announcements.messageLog.first().id, u"msg-new-103"_s);
    }

    void numberingFollowsStoredRecords() {
        // What an earlier run left behind: the next ids follow it, so a
        // restart never hands out an id twice.
        Stores stores = Stores::demonstration();
        loadedWithoutCampaigns(stores);
        stores.sms.openingCredit.insert(kSchool, 1'000'00);
        SmsCampaign earlier;
        earlier.id = u"sms-7"_s;
        earlier.schoolId = u"sch-mpa"_s;
        // The highest numbers in the store are 7 for campaigns and 42 for gateway messages; the
        // None of a rejected number does not take part.
        earlier.recipients = {
            {u"smr-7-0"_s, {}, {}, {}, {}, {}, 1, 80, u"sent"_s, {}, u"ATXid_00000042"_s},
            {u"smr-7-1"_s, {}, {}, {}, {}, {}, 1, 0, u"failed"_s, {}, u"None"_s}};
        SmsCampaign foreign;
        foreign.id = u"camp-abc"_s;
        foreign.recipients = {{u"r1"_s, {}, {}, {}, {}, {}, 1, 80, u"sent"_s, {}, u"ATX99"_s}};
        // The record with ids of another form stands first, so numbering must pass over it and go
        // on searching. Neither camp-abc nor ATX99 may influence the next id.
        stores.sms.campaigns = {foreign, earlier};
        stores.announcements.messageLog.prepend({u"msg-new-130"_s, u"sch-mpa"_s, u"Email"_s,
                                                 u"All staff"_s, 3, u"x"_s, u"sent"_s, u"A"_s,
                                                 u"2026-08-12 09:00"_s});

        // One above the highest stored number in each series: 7 gives 8, 42 gives 43 and 130 gives
        // 131. The records belong to other schools than the one sending, so the series are not
        // kept per school.
        QCOMPARE(nextCampaignNumber(stores), qint64(8));
        QCOMPARE(nextGatewayMessageNumber(stores), qint64(43));
        QCOMPARE(nextMessageNumber(stores), qint64(131));
        const SmsSendResult result = sendCampaign(stores, kSchool, u"announcement"_s,
                                                  SmsGroup::ofClass(u"Form 2"_s), u"A"_s, u"Hi"_s);
        QCOMPARE(result.campaign->id, u"sms-8"_s);
        // Form 2 has two students, but stu-t-3 has transferred, so only stu-t-4 is addressed.
        QCOMPARE(ids(result.campaign->recipients), QStringList{u"smr-8-0 ATXid_00000043"_s});
        QCOMPARE(stores.announcements.messageLog.first().id, u"msg-new-131"_s);
    }

    void demonstrationCampaignsTakeTheFirstNumbers() {
        Stores stores = Stores::demonstration();
        prepare(stores);
        // One Form 4 student in arrears, so that the fee reminder has someone to address.
        Invoice owed = invoice(u"stu-001"_s, 40000, 25000);
        // The helper fills in the test school, so the school must be replaced for the invoice to
        // count for this student. The arrears are 40,000 - 25,000 = 15,000, above the limit of
        // 10,000.
        owed.schoolId = u"sch-nhh"_s;
        // Must happen before the first read of the campaigns, which builds them from the invoices
        // present at that moment.
        stores.fees.invoices.append(owed);

        const QList<SmsCampaign> nhh = campaignsFor(stores, u"sch-nhh"_s);
        QCOMPARE(nhh.size(), 2);
        QCOMPARE(nhh.at(0).id, u"sms-1"_s);
        QCOMPARE(nhh.at(0).groupLabel, u"4 North parents"_s);
        QCOMPARE(nhh.at(0).sentAt, u"2026-08-11 09:20"_s);
        QCOMPARE(nhh.at(1).id, u"sms-2"_s);
        QCOMPARE(nhh.at(1).groupLabel, u"Arrears above KES 10,000"_s);
        const QList<SmsCampaign> mpa = campaignsFor(stores, u"sch-mpa"_s);
        // One numbering covers both schools: the first has taken 1 and 2, so this campaign is 3.
        QCOMPARE(mpa.size(), 1);
        QCOMPARE(mpa.first().id, u"sms-3"_s);
        QCOMPARE(mpa.first().groupLabel, u"Grade 8 parents"_s);
        // Built, not sent by anyone today: the log keeps its eight entries.
        QCOMPARE(stores.announcements.messageLog.size(), 8);

        qint64 spent = 0;
        qint64 lastGatewayNumber = 0;
        for (const SmsCampaign& c : nhh) {
            qint64 sum = 0;
            for (const SmsRecipient& r : c.recipients) {
                sum += r.cost;
                // Ids without a gateway number, such as None, count as 0 and cannot raise the
                // maximum.
                lastGatewayNumber =
                    std::max(lastGatewayNumber, gatewayNumberOf(r.messageId).value_or(0));
            }
            QCOMPARE(c.totalCost, sum);
            spent += sum;
        }
        QVERIFY(spent > 0);
        // The opening credit is KES 2,500.00, and the demonstration campaigns are charged against
        // it like real sends.
        QCOMPARE(creditBalance(stores, u"sch-nhh"_s), 2'500'00 - spent);

        const SmsSendResult first =
            sendCampaign(stores, u"sch-nhh"_s, u"announcement"_s,
                         SmsGroup::guardiansOf(u"stu-001"_s), u"A"_s, u"Hi"_s);
        // The numbers 1 to 3 are taken by the demonstration campaigns, and the gateway number must
        // likewise lie beyond those already handed out.
        QCOMPARE(first.campaign->id, u"sms-4"_s);
        QVERIFY(gatewayNumberOf(first.campaign->recipients.first().messageId) >
                qint64(lastGatewayNumber));
    }

    void aLoadStopsTheDemonstrationCampaigns() {
        Stores stores = Stores::demonstration();
        prepare(stores);
        // Set before anything reads the campaigns; after a first read they would already exist and
        // be charged.
        stores.sms.campaignsBuilt = true;
        QVERIFY(allCampaigns(stores).isEmpty());
        QCOMPARE(creditBalance(stores, u"sch-nhh"_s), 2'500'00);
        // A school without an opening credit starts at 0.
        QCOMPARE(creditBalance(stores, u"sch-other"_s), 0);
    }

    void topUp_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("balance");

        // 1240 + 50000 = 51240 cents, shown as 512.40.
        QTest::newRow("500 on 12.40") << qint64(500'00) << u"512.40"_s;
        QTest::newRow("cents") << qint64(5) << u"12.45"_s;
        QTest::newRow("zero is refused") << qint64(0) << u"12.40"_s;
        QTest::newRow("negative is refused") << qint64(-500'00) << u"12.40"_s;
        // One cent over the limit, the smallest amount refused for its size.
        QTest::newRow("absurd is refused") << kMaxSmsTopUpCents + 1 << u"12.40"_s;
    }

    void topUp() {
        QFETCH(qint64, amount);
        QFETCH(QString, balance);
        Stores stores = Stores::demonstration();
        loadedWithoutCampaigns(stores);
        stores.sms.openingCredit.insert(kSchool, 1240);
        // A refused amount is not reported separately: the call returns the unchanged balance. The
        // second check reads the balance again, to show that the stored credit agrees with the
        // returned one.
        QCOMPARE(twoDecimals(topUpCredit(stores, kSchool, amount)), balance);
        QCOMPARE(twoDecimals(creditBalance(stores, kSchool)), balance);
    }

    void anotherGatewayBehindTheSameSend() {
        Stores stores = Stores::demonstration();
        loadedWithoutCampaigns(stores);
        stores.sms.openingCredit.insert(kSchool, 1'000'00);

        ScriptedGateway down;
        down.failure = u"The SMS gateway could not be reached."_s;
        const qint64 before = creditBalance(stores, kSchool);
        // A gateway that takes nothing leaves the send on record, every
        // recipient failed for the gateway's reason, and charges nothing.
        const SmsSendResult failed =
            sendCampaign(stores, kSchool, u"announcement"_s, kThree, u"A"_s, u"Hi"_s, down);
        // sent() means that the campaign was recorded, not that a message went out; callers learn
        // of the failure from gatewayFailure.
        QVERIFY(failed.sent());
        QCOMPARE(failed.gatewayFailure, u"The SMS gateway could not be reached."_s);
        QCOMPARE(allCampaigns(stores).size(), 1);
        for (const SmsRecipient& r : failed.campaign->recipients) {
            QCOMPARE(r.status, u"failed"_s);
            QCOMPARE(r.failureReason, u"The SMS gateway could not be reached."_s);
            QCOMPARE(r.cost, 0);
        }
        QCOMPARE(failed.campaign->totalCost, 0);
        QCOMPARE(creditBalance(stores, kSchool), before);
        QCOMPARE(stores.announcements.messageLog.first().status, u"failed"_s);

        ScriptedGateway partial;
        partial.answers = 2;
        const SmsSendResult sent =
            sendCampaign(stores, kSchool, u"announcement"_s, kThree, u"A"_s, u"Hi"_s, partial);
        // This send uses the same store, so the failed campaign before it must not stand in its
        // way.
        QVERIFY(sent.sent());
        const QList<SmsRecipient>& r = sent.campaign->recipients;
        QCOMPARE(r.at(0).status, u"sent"_s);
        QCOMPARE(r.at(0).messageId, u"REAL-0"_s);
        // Recipients without a reply are not left open: they are marked failed, with a reason of
        // their own and no charge.
        QCOMPARE(r.at(2).status, u"failed"_s);
        QCOMPARE(r.at(2).failureReason, u"No answer from the gateway"_s);
        QCOMPARE(r.at(2).cost, 0);
        // Two answered messages at 80 cents each; the third adds nothing.
        QCOMPARE(sent.campaign->totalCost, 160);
    }
};

QTEST_APPLESS_MAIN(TestSmsCampaigns)
#include "tst_smscampaigns.moc"
