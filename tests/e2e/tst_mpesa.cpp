// The bursar reconciles the paybill queue in the real client against the
// real service: auto-match, a split, an overpayment kept as credit, a match
// the service refuses, a confirmation from the operator and a statement
// imported once.

#include "clientharness.h"
#include "tests/server/http/serviceclient.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/finance.h"
#include "client/screens/finance/mpesamatchdialog.h"
#include "client/screens/finance/mpesatab.h"
#include "core/finance/ledger.h"
#include "core/finance/mpesamatch.h"
#include "core/store/stores.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

const QString kNhh = u"sch-nhh"_s;
// Has to be the same in two places: the paybill settings the service starts with and the
// confirmation sent to it later.
const QByteArray kToken = "nhh-paybill-token-0123456789";

// Takes either the store's own id, such as mp-nhh-107, or the code of the payment, such as
// SHB4ZC90QE, and looks at this one school. The result is a copy, so it can still be compared
// after the stores have changed.
std::optional<MpesaTransaction> transaction(const Stores& stores, const QString& id) {
    for (const MpesaTransaction& t : stores.mpesa.transactions)
        if (t.schoolId == kNhh && (t.id == id || t.transactionId == id))
            return t;
    return std::nullopt;
}

// Reads the codes from the first column of the table's model rather than from the stores, so the
// tests see what the queue offers the bursar.
QStringList queueCodes(const MpesaTab* tab) {
    QStringList out;
    const QAbstractItemModel* model = tab->queueTable()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, 0).data().toString());
    return out;
}

} // namespace

class TestMpesa : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new harness and cleanup() can destroy it around
    // each test.
    std::unique_ptr<ClientHarness> m_harness;
    ClientHarness& h() { return *m_harness; }

private Q_SLOTS:
    void init() {
        // A harness of its own per test: a new client with nobody remembered.
        m_harness = std::make_unique<ClientHarness>();
        // The paybill is set before the service starts. Its short code 600123 is the one the
        // operator's confirmation names later.
        h().useMpesaPaybills({{{kNhh, kToken, u"600123"_s}}});
        QVERIFY(h().startService());
        h().openWindow();
        QVERIFY(h().signIn(u"usr-012"_s));
    }
    // Qt Test calls this after a failed test too, so a harness is not carried over into the next
    // one.
    void cleanup() { m_harness.reset(); }

    void autoMatchSplitAndOverpayment() {
        AppContext& context = h().window().context();
        Finance screen(context);
        auto* tab = screen.findChild<MpesaTab*>();
        QVERIFY(tab);
        // The queue goes from 8 to 6 to 4 in this test: the auto-match takes two, then the split
        // and the overpayment take one each.
        QCOMPARE(unmatchedFor(context.stores, kNhh).size(), 8);

        screen.findChild<QPushButton*>(u"mpesaAutoMatchButton"_s)->click();
        QVERIFY(settled(context));
        QCOMPARE(toastTitles(h().window()).last(), u"Auto-matched 2 transactions"_s);
        QCOMPARE(unmatchedFor(context.stores, kNhh).size(), 6);
        QVERIFY(!queueCodes(tab).contains(u"SHL7QK2M9P"_s));

        // 4,600 from a guardian's phone, split between two children.
        MpesaMatchDialog* dialog = tab->matchDialog();
        dialog->openFor(u"mp-nhh-107"_s);
        dialog->addStudent(u"stu-007"_s);
        // 2,600 of the 4,600 leaves 2,000, so the match may not be sent yet. Adding the second
        // student fills in just that remainder, 2600 + 2000 = 4600, and the button can be used.
        dialog->amountField(u"stu-007"_s)->setText(u"2600"_s);
        QVERIFY(dialog->footer()->text().endsWith(u" left to allocate"));
        QVERIFY(!dialog->matchButton()->isEnabled());
        // A found student appears as a button named after the student's id. The test checks that
        // it is there and then adds the student directly.
        dialog->studentSearch()->setText(u"NHH/"_s);
        QVERIFY(dialog->findChild<QPushButton*>(u"mpesaResult-stu-003"_s));
        dialog->addStudent(u"stu-003"_s);
        QCOMPARE(dialog->amountField(u"stu-003"_s)->text(), u"2000"_s);
        QCOMPARE(dialog->footer()->text(), u"Fully allocated."_s);
        dialog->matchButton()->click();
        QVERIFY(settled(context));
        QCOMPARE(toastTitles(h().window()).last(), u"SHB4ZC90QE matched"_s);
        // Copied now because the window is closed further down and the shares are compared with
        // those loaded afterwards.
        const MpesaTransaction split = *transaction(context.stores, u"mp-nhh-107"_s);
        QCOMPARE(split.status, u"matched"_s);
        QCOMPARE(split.matchedTo->size(), 2);
        QVERIFY(split.matchedTo->at(1).receiptNos.first().startsWith(u"RCT-90"));

        // 20,000 against a smaller balance: the excess is kept as credit.
        const qint64 owed = studentOutstanding(context.stores, kNhh, u"stu-001"_s);
        // The balance comes from the stores, so this range is checked first: at zero there would
        // be nothing to pay off, and at 20,000 or more nothing would be left over as credit.
        QVERIFY(owed > 0 && owed < 20000);
        dialog->openFor(u"mp-nhh-106"_s);
        dialog->addStudent(u"stu-001"_s);
        QCOMPARE(dialog->amountField(u"stu-001"_s)->text(), QString::number(owed));
        // The field starts with the balance, which is less than the payment, so the full amount
        // has to be typed over it. With 15,000 owed the match would leave 5,000 as credit.
        dialog->amountField(u"stu-001"_s)->setText(u"20000"_s);
        QVERIFY(dialog->findChild<QLabel*>(u"mpesaOverpays-stu-001"_s)
                    ->text()
                    .startsWith(u"Overpays by "));
        const QString folder = qEnvironmentVariable("KITABORA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            dialog->resize(760, 620);
            // Lets the new size reach the dialog's layout before the picture is taken.
            QCoreApplication::processEvents();
            QVERIFY(dialog->grab().save(QDir(folder).filePath(u"mpesa-match-dialog.png"_s)));
        }
        dialog->matchButton()->click();
        QVERIFY(settled(context));
        // The excess is kept apart from the balance: what is owed stops at zero and does not go
        // negative.
        QCOMPARE(studentOutstanding(context.stores, kNhh, u"stu-001"_s), 0);
        QCOMPARE(studentCredit(context.stores, kNhh, u"stu-001"_s), 20000 - owed);

        // What the client shows is what the service keeps.
        h().closeWindow();
        h().openWindow();
        // No sign-in follows the reopening. The client remembers the user from init(), so the gate
        // is expected to reach the frame by itself.
        QVERIFY(QTest::qWaitFor([&] { return h().state() == GateState::Frame; }, 20000));
        // Taken from the new window, whose stores were filled by the service and not by the clicks
        // above.
        const Stores& reloaded = h().window().context().stores;
        QCOMPARE(unmatchedFor(reloaded, kNhh).size(), 4);
        // Compares the whole shares, so students, amounts and receipt numbers must have come back
        // unchanged.
        QCOMPARE(transaction(reloaded, u"mp-nhh-107"_s)->matchedTo, split.matchedTo);
        QCOMPARE(studentCredit(reloaded, kNhh, u"stu-001"_s), 20000 - owed);
    }

    // Matched meanwhile by someone else: the service refuses and the client's
    // stores are put back as they were.
    void aRefusedMatchPutsTheStoresBack() {
        AppContext& context = h().window().context();
        ServiceClient other(QUrl(h().baseUrl()));
        const QJsonObject body{
            {u"transactionId"_s, u"mp-nhh-103"_s},
            {u"allocations"_s,
             QJsonArray{QJsonObject{{u"studentId"_s, u"stu-006"_s}, {u"amount"_s, 10000}}}}};
        // Sent past the window, which loaded its stores in init(). They still show the transaction
        // as unmatched, so the dialog lets the match through and it is the service that turns it
        // down.
        QCOMPARE(other.post(u"/api/writes/mpesa-match"_s, u"usr-001"_s, body).status, 200);

        // A copy from before the match. Comparing the whole list afterwards finds a payment left
        // behind as well as one that was changed.
        const QList<Payment> before = context.stores.payments.payments;
        Finance screen(context);
        MpesaMatchDialog* dialog = screen.findChild<MpesaTab*>()->matchDialog();
        dialog->openFor(u"mp-nhh-103"_s);
        dialog->addStudent(u"stu-006"_s);
        dialog->amountField(u"stu-006"_s)->setText(u"10000"_s);
        dialog->matchButton()->click();
        QVERIFY(settled(context));
        QCOMPARE(toastTitles(h().window()).last(), u"Could not match transaction"_s);
        // This is what the client knew before its attempt, not what the service holds: there the
        // other user's match stands.
        QCOMPARE(transaction(context.stores, u"mp-nhh-103"_s)->status, u"unmatched"_s);
        QCOMPARE(context.stores.payments.payments, before);
    }

    // One payment arrives twice, first as the operator's confirmation and then as a row of the
    // statement, under the same code. The statement's other row is new, and the file is imported
    // twice.
    void confirmationsAndStatementsJoinTheQueue() {
        ServiceClient operatorSide(QUrl(h().baseUrl()));
        const QJsonObject confirmation{{u"TransactionType"_s, u"Pay Bill"_s},
                                       {u"TransID"_s, u"SKL1MN2P3Q"_s},
                                       {u"TransTime"_s, u"20260813091502"_s},
                                       {u"TransAmount"_s, u"5000"_s},
                                       {u"BusinessShortCode"_s, u"600123"_s},
                                       {u"BillRefNumber"_s, u"NHH/2024/017"_s},
                                       {u"MSISDN"_s, u"254701552918"_s},
                                       {u"FirstName"_s, u"RUTH"_s},
                                       {u"MiddleName"_s, u""_s},
                                       {u"LastName"_s, u"SANG"_s}};
        // No user is passed, unlike in the match posted by the principal: the token in the address
        // takes the place of a sign-in.
        QCOMPARE(operatorSide
                     .send("POST", u"/api/mpesa/confirmation?token="_s + QString::fromUtf8(kToken),
                           std::nullopt, QJsonDocument(confirmation).toJson())
                     .status,
                 200);

        // After a reload the payment waits in the queue.
        h().closeWindow();
        h().openWindow();
        QVERIFY(QTest::qWaitFor([&] { return h().state() == GateState::Frame; }, 20000));
        AppContext& context = h().window().context();
        Finance screen(context);
        auto* tab = screen.findChild<MpesaTab*>();
        QVERIFY(queueCodes(tab).contains(u"SKL1MN2P3Q"_s));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"statement.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first row is the confirmed payment again, with its time written differently:
        // 20260813091502 there, 2026-08-13 09:15:02 here. The second has its amount in quotes
        // because of the comma in 3,500.00, which must not split the field.
        file.write("Receipt No.,Completion Time,Details,Transaction Status,Paid In,Withdrawn,"
                   "Other Party Info,A/C No.\n"
                   "SKL1MN2P3Q,2026-08-13 09:15:02,Pay Bill,Completed,5000,,254701552918 - RUTH "
                   "SANG,NHH/2024/017\n"
                   "SKM2N3P4Q5,2026-08-13 09:40:00,Pay Bill,Completed,\"3,500.00\",,254700111222 - "
                   "PAUL OTIENO,NHH/2023/014\n");
        // Closing writes the buffered rows to disk before the import reads the path.
        file.close();
        tab->importStatement(path);
        QVERIFY(settled(context));
        QCOMPARE(toastTitles(h().window()).last(), u"Statement imported"_s);
        QVERIFY(queueCodes(tab).contains(u"SKM2N3P4Q5"_s));
        // Counts the whole feed, not just the queue, so a second copy would be noticed even if it
        // were already matched.
        const qsizetype feed = context.stores.mpesa.transactions.size();
        tab->importStatement(path);
        QVERIFY(settled(context));
        QCOMPARE(context.stores.mpesa.transactions.size(), feed);

        h().closeWindow();
        h().openWindow();
        QVERIFY(QTest::qWaitFor([&] { return h().state() == GateState::Frame; }, 20000));
        // Counted after a reload, which shows that the service stored the row once and not merely
        // that the client hid a second copy.
        int copies = 0;
        for (const MpesaTransaction& t : h().window().context().stores.mpesa.transactions)
            copies += t.transactionId == u"SKM2N3P4Q5" ? 1 : 0;
        QCOMPARE(copies, 1);
    }
};

QTEST_MAIN(TestMpesa)
#include "tst_mpesa.moc"
