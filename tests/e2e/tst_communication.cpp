// Messages, SMS sends and credit made in the real client go to the real
// service, which sends through its gateway, and are still there after both
// programs are restarted.

#include "clientharness.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/communication/communicationactions.h"
#include "client/screens/communication/feereminders.h"
#include "core/communication/messagelog.h"
#include "core/communication/smscampaigns.h"
#include "core/store/stores.h"

#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

class TestCommunicationE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsSurviveARestartOfBothPrograms() {
        QTemporaryDir data;
        ClientHarness h;
        h.useDatabaseFile(data.filePath(u"school.sqlite"_s));
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(h.signIn(u"usr-012"_s)); // the bursar
        AppContext& context = h.window().context();
        const QString school = u"sch-nhh"_s;
        // The balance is checked against this starting value, so the test doesn't depend on how
        // much credit the school is seeded with.
        const qint64 opening = creditBalance(context.stores, school);

        QVERIFY(composeAndLog(context, u"Email"_s, u"balances"_s, u"Kindly clear the balance."_s));
        // The separator is just for reading: the value is the integer 50000, the same one the
        // balance check adds.
        topUpSmsCredit(context, 500'00);
        QVERIFY(settled(context));
        // Filled by the callback, which captures it by reference. If it is still empty after
        // settled(), the callback never ran.
        std::optional<qint64> balanceAfterSend;
        sendSmsCampaign(
            context,
            {u"announcement"_s, SmsGroup::guardiansOf(u"stu-001"_s), u"Closing day is Friday."_s},
            u"Not sent"_s,
            [&](const SmsSendOutcome& outcome) { balanceAfterSend = outcome.balance; });
        // Waiting here, before the reminder goes out, fixes the order of the two sends and with it
        // the numbers sms-1 and sms-2.
        QVERIFY(settled(context));
        sendFeeReminders(context, {u"stu-001"_s, u"stu-003"_s});
        QVERIFY(settled(context));
        QVERIFY(balanceAfterSend);
        QVERIFY(
            toastTitles(h.window()).last().startsWith(u"Reminder sent to 2 guardian(s) — KES "_s));

        // Newest first, so index 0 is the reminder and index 1 the announcement. The list is held
        // by value and can be compared after the client has closed.
        const QList<SmsCampaign> sent = campaignsFor(context.stores, school);
        QCOMPARE(sent.at(0).id, u"sms-2"_s);
        QCOMPARE(sent.at(0).groupLabel, u"Fee arrears — 2 selected students"_s);
        QCOMPARE(sent.at(1).id, u"sms-1"_s);
        QCOMPARE(sent.at(1).recipients.size(), 2);
        const qint64 balance = creditBalance(context.stores, school);
        // With an opening balance of 1000 and costs of 160 and 80 this expects 1000 + 50000 - 160
        // - 80 = 50760.
        QCOMPARE(balance, opening + 500'00 - sent.at(0).totalCost - sent.at(1).totalCost);
        // The log is newest first as well: the composed email was made first, holds 101 and sits
        // third.
        const QStringList logIds{context.stores.announcements.messageLog.at(0).id,
                                 context.stores.announcements.messageLog.at(1).id,
                                 context.stores.announcements.messageLog.at(2).id};
        QCOMPARE(logIds, (QStringList{u"msg-new-103"_s, u"msg-new-102"_s, u"msg-new-101"_s}));

        // Both programs stop and start again on the same data.
        h.closeWindow();
        h.stopService();
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(QTest::qWaitFor([&] { return h.state() == GateState::Frame; }, 20000));
        // Taken from the new window, because the context above belongs to the closed one.
        const Stores& reloaded = h.window().context().stores;
        // Just the two campaigns made here are compared, each found by id and not by position.
        for (const SmsCampaign& c : sent.first(2)) {
            const QList<SmsCampaign> kept = campaignsFor(reloaded, school);
            const auto found = std::find_if(kept.cbegin(), kept.cend(),
                                            [&](const SmsCampaign& k) { return k.id == c.id; });
            // A failed check returns from the test, so the end iterator is never dereferenced
            // below.
            QVERIFY2(found != kept.cend(), qPrintable(c.id));
            QCOMPARE(*found, c);
        }
        QCOMPARE(creditBalance(reloaded, school), balance);
        const QList<MessageLogEntry> log = messageLogFor(reloaded, school);
        const auto composed = std::find_if(log.cbegin(), log.cend(), [](const MessageLogEntry& e) {
            return e.id == u"msg-new-101";
        });
        QVERIFY(composed != log.cend());
        QCOMPARE(composed->channel, u"Email"_s);
        // The message was composed with the key "balances"; what the log keeps is the readable
        // audience.
        QCOMPARE(composed->audience, u"Parents with fee balances"_s);
        QCOMPARE(composed->preview, u"Kindly clear the balance."_s);
    }
};

QTEST_MAIN(TestCommunicationE2e)
#include "tst_communication.moc"
