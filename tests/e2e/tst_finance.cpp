// The bursar's receipts and promises, made on the Finance screen of the real
// client against the real service, keep their service-given numbers through
// a restart of both programs; an overpayment stays on the books as credit.

#include "clientharness.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/finance/arrearstab.h"
#include "client/screens/finance/finance.h"
#include "client/screens/finance/financechanges.h"
#include "client/screens/finance/recordpaymentdialog.h"
#include "core/communication/smscampaigns.h"
#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

std::optional<Invoice> invoiceNo(const Stores& stores, const QString& number) {
    for (const Invoice& inv : invoicesFor(stores, u"sch-nhh"_s))
        if (inv.invoiceNo == number)
            return inv;
    return std::nullopt;
}

} // namespace

class TestFinance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiptsAndPromisesSurviveARestartOfBothPrograms() {
        QTemporaryDir data;
        ClientHarness h;
        h.useDatabaseFile(data.filePath(u"school.sqlite"_s));
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(h.signIn(u"usr-012"_s));
        AppContext& context = h.window().context();

        // A receipt through the dialog, as the bursar makes it.
        Finance screen(context);
        RecordPaymentDialog* dialog = screen.recordPaymentDialog();
        dialog->open();
        dialog->invoiceChoice()->setCurrentIndex(0);
        const QString paidNo = dialog->invoiceChoice()->currentData().toString();
        const Invoice before = *invoiceNo(context.stores, paidNo);
        dialog->amountField()->setText(QString::number(invoiceBalance(before)));
        dialog->referenceField()->setText(u"QAB12CD34E"_s);
        QVERIFY(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        QVERIFY(settled(context));
        QCOMPARE(toastTitles(h.window()), QStringList{u"Receipt RCT-9001 saved"_s});
        QCOMPARE(paymentsFor(context.stores, u"sch-nhh"_s).first().receiptNo, u"RCT-9001"_s);

        // A promise, and a receipt beyond what another invoice bills.
        QVERIFY(sendPromise(context, before.studentId, before.studentName, 5000, u"2026-09-15"_s,
                            u"Called the father"_s));
        Invoice other;
        for (const Invoice& inv : invoicesFor(context.stores, u"sch-nhh"_s))
            if (invoiceBalance(inv) > 0 && inv.studentId != before.studentId) {
                other = inv;
                break;
            }
        QVERIFY(sendPayment(context, other.invoiceNo, invoiceBalance(other) + 1200, u"Cash"_s, {}));
        QVERIFY(settled(context));
        QCOMPARE(studentCredit(context.stores, u"sch-nhh"_s, other.studentId), 1200);

        h.closeWindow();
        h.stopService();
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(QTest::qWaitFor([&] { return h.state() == GateState::Frame; }, 20000));
        const Stores& reloaded = h.window().context().stores;
        const QList<Payment> receipts = paymentsFor(reloaded, u"sch-nhh"_s);
        QCOMPARE(receipts.at(1).receiptNo, u"RCT-9001"_s);
        QCOMPARE(receipts.at(1).reference, u"QAB12CD34E"_s);
        QCOMPARE(receipts.at(1).receivedBy, u"Joseph Kamau"_s);
        QCOMPARE(receipts.at(0).receiptNo, u"RCT-9002"_s);
        QCOMPARE(invoiceNo(reloaded, paidNo)->status, u"paid"_s);
        const PaymentPromise promise = promisesFor(reloaded, u"sch-nhh"_s).first();
        QCOMPARE(promise.amount, 5000);
        QCOMPARE(promise.note, std::optional<QString>(u"Called the father"_s));
        QCOMPARE(studentCredit(reloaded, u"sch-nhh"_s, other.studentId), 1200);
        // The statement nets the credit against whatever else the student owes.
        qint64 owed = 0;
        for (const Invoice& inv : invoicesFor(reloaded, u"sch-nhh"_s))
            if (inv.studentId == other.studentId)
                owed += invoiceBalance(inv);
        QCOMPARE(studentStatement(reloaded, u"sch-nhh"_s, other.studentId).last().balance,
                 owed - 1200);

        // The next receipt after the restart numbers on.
        QVERIFY(sendPayment(h.window().context(), other.invoiceNo, 100, u"M-Pesa"_s, {}));
        QVERIFY(settled(h.window().context()));
        QCOMPARE(paymentsFor(reloaded, u"sch-nhh"_s).first().receiptNo, u"RCT-9003"_s);
    }
    // Ticks on arrears lines pick the guardians of a fee reminder: only the
    // ticked lines that pass the filters count, the header box ticks or
    // clears every shown line, and "Send Reminder" sends through the service.
    void arrearsSelectionSendsAReminder() {
        ClientHarness h;
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(h.signIn(u"usr-012"_s));
        AppContext& context = h.window().context();
        Finance screen(context);
        auto* arrears = screen.findChild<ArrearsTab*>();
        QVERIFY(arrears);
        arrears->recompute();
        auto* bar = arrears->findChild<QWidget*>(u"reminderBar"_s);
        auto* text = arrears->findChild<QLabel*>(u"reminderBarText"_s);
        QVERIFY(bar && text);
        QVERIFY(bar->isHidden());
        const QList<ArrearsLine> lines = arrears->visibleLines();
        QVERIFY(lines.size() >= 3);

        arrears->setSelected(lines.at(0).studentId, true);
        QCOMPARE(text->text(), u"1 student selected — "_s + formatKES(double(lines.at(0).balance)) +
                                   u" outstanding"_s);
        arrears->setSelected(lines.at(1).studentId, true);
        QCOMPARE(arrears->countedSelection(),
                 (QStringList{lines.at(0).studentId, lines.at(1).studentId}));
        QVERIFY(!bar->isHidden());

        // A filter that hides the second line leaves one counted; clearing it
        // brings the tick back.
        auto* search = arrears->findChild<QLineEdit*>(u"arrearsSearch"_s);
        search->setText(lines.at(0).admissionNo);
        QCOMPARE(arrears->countedSelection(), QStringList{lines.at(0).studentId});
        search->clear();
        QCOMPARE(arrears->countedSelection().size(), 2);

        // The header box ticks every shown line, then clears them all.
        arrears->toggleAllVisible();
        QCOMPARE(arrears->countedSelection().size(), arrears->visibleLines().size());
        arrears->toggleAllVisible();
        QVERIFY(arrears->countedSelection().isEmpty());
        QVERIFY(bar->isHidden());

        arrears->setSelected(lines.at(0).studentId, true);
        arrears->setSelected(lines.at(2).studentId, true);
        const QString school = u"sch-nhh"_s;
        const int before = int(campaignsFor(context.stores, school).size());
        arrears->findChild<QPushButton*>(u"sendReminderButton"_s)->click();
        QVERIFY(settled(context));
        QVERIFY(
            toastTitles(h.window()).last().startsWith(u"Reminder sent to 2 guardian(s) — KES "_s));
        const QList<SmsCampaign> campaigns = campaignsFor(context.stores, school);
        QCOMPARE(int(campaigns.size()), before + 1);
        QCOMPARE(campaigns.first().groupLabel, u"Fee arrears — 2 selected students"_s);
        QVERIFY(arrears->countedSelection().isEmpty());
    }
};

QTEST_MAIN(TestFinance)
#include "tst_finance.moc"
