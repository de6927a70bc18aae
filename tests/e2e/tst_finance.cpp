// The bursar's receipts and promises, made on the Finance screen of the real
// client against the real service, keep their service-given numbers through
// a restart of both programs; an overpayment stays on the books as credit.

#include "clientharness.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/finance/finance.h"
#include "client/screens/finance/financechanges.h"
#include "client/screens/finance/recordpaymentdialog.h"
#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "core/store/stores.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

QStringList toastTitles(const MainWindow& window) {
    QStringList out;
    for (QFrame* t : window.toasts().visibleToasts())
        if (const auto* title = t->findChild<QLabel*>(u"toastTitle"_s))
            out << title->text();
    return out;
}

bool settled(AppContext& context) {
    return QTest::qWaitFor([&] { return context.changes.pending() == 0; }, 20000);
}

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
};

QTEST_MAIN(TestFinance)
#include "tst_finance.moc"
