/*
 * Runs the Finance screen and the dialogs behind it against one fake service that the whole class
 * shares. initTestCase starts the service and gives it a handler; each test then takes a fresh
 * fixture from signedIn, builds the screen, works its widgets and compares them with the core
 * finance functions on the same stores. Receipts and promises show locally at once and are settled
 * by the service's answer, so those tests check the immediate state first and then wait for the
 * toast. Where a test changes the stores under an existing screen, it must call school.refresh().
 */
#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include "client/screens/finance/arrearstab.h"
#include "client/screens/finance/finance.h"
#include "client/screens/finance/invoicedialog.h"
#include "client/screens/finance/invoicestab.h"
#include "client/screens/finance/recordpaymentdialog.h"
#include "client/screens/finance/studentfinancedialog.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/statcard.h"
#include "core/finance/arrears.h"
#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "core/school/structure.h"
#include "core/util/format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

// Used for the expectations and for the service's made-up answers alike, so that an answer lands
// in the school on screen.
const QString kNhh = u"sch-nhh"_s;

// The name must be that of a StatCard on the screen, because the pointer is used without a test.
QString stat(const QWidget& screen, const QString& name) {
    return screen.findChild<StatCard*>(name)->value();
}

// Collects the displayed text of one column from top to bottom, in the order of the model.
QStringList column(const QTableView* table, int col) {
    QStringList out;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        out.append(table->model()->index(r, col).data().toString());
    return out;
}

QStringList headers(const QTableView* table) {
    QStringList out;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        out.append(table->model()->headerData(c, Qt::Horizontal).toString());
    return out;
}

// What the service answers a receipt: the client's payment with the
// service's own number.
FakeService::Answer receiptAnswer(const FakeService::Request& r, const Stores& stores) {
    // Number, amount, method and reference are taken from the request, and the student's name is
    // looked up by invoice number in the given stores. An unknown number leaves the name empty.
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    Payment p;
    p.id = u"pay-new-9107"_s;
    p.schoolId = kNhh;
    // A fixed number, so a test can tell the service's receipt from the one the client made up
    // while waiting.
    p.receiptNo = u"RCT-9107"_s;
    p.invoiceNo = body[u"invoiceNo"_s].toString();
    for (const Invoice& inv : invoicesFor(stores, kNhh))
        if (inv.invoiceNo == p.invoiceNo)
            p.studentName = inv.studentName;
    p.amount = body[u"amount"_s].toInteger();
    p.method = body[u"method"_s].toString();
    // A receipt without a reference is answered with a dash, the same text that the payments table
    // is expected to show.
    p.reference =
        body[u"reference"_s].toString().isEmpty() ? u"—"_s : body[u"reference"_s].toString();
    p.date = u"2026-08-13"_s;
    p.receivedBy = u"Joseph Kamau"_s;
    return FakeService::Answer::json(QJsonObject{{u"ok"_s, true}, {u"payment"_s, toJson(p)}});
}

} // namespace

class TestFinance : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase; the fixtures take no more than its address, so each test has
    // its own stores but not its own service.
    std::unique_ptr<FakeService> m_service;

    // The screen is built on the fixture's context, so callers declare the fixture first and it
    // outlives the screen. The default user is the one whose name, Joseph Kamau, the handler puts
    // on receipts and promises.
    std::unique_ptr<ScreenFixture> signedIn(const QString& userId = u"usr-012"_s) {
        auto f = std::make_unique<ScreenFixture>(m_service->baseUrl());
        f->signIn(userId);
        return f;
    }

private Q_SLOTS:
    void initTestCase() {
        m_service = sessionService();
        // Shared so that the handler keeps the stores alive for as long as it exists, and const
        // because no answer changes them: a receipt saved in one test leaves nothing behind for
        // the next.
        auto demo = std::make_shared<const Stores>(Stores::demonstration());
        // The session of every demonstration user; receipts and promises answered here.
        m_service->setHandler(
            [demo](const FakeService::Request& r) -> std::optional<FakeService::Answer> {
                const QString userId = QString::fromUtf8(r.user());
                // An unknown user fails the last condition, and the request then falls through to
                // the end of the handler.
                if (r.method == "GET" && r.path == "/api/session" && userById(*demo, userId))
                    return FakeService::Answer::json(sessionAnswer(*demo, userId));
                if (r.path == "/api/writes/payments")
                    return receiptAnswer(r, *demo);
                if (r.path == "/api/writes/promises") {
                    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                    PaymentPromise p;
                    // Fixed like the receipt number, so the last test can see this id take the
                    // place of the client's own.
                    p.id = u"prm-new-140"_s;
                    p.schoolId = kNhh;
                    p.studentId = body[u"studentId"_s].toString();
                    p.amount = body[u"amount"_s].toInteger();
                    p.promisedDate = body[u"promisedDate"_s].toString();
                    p.madeOn = u"2026-08-13"_s;
                    p.recordedBy = u"Joseph Kamau"_s;
                    p.status = u"open"_s;
                    return FakeService::Answer::json(
                        QJsonObject{{u"ok"_s, true}, {u"promise"_s, toJson(p)}});
                }
                // No value means that the handler has no answer of its own for this request.
                return std::nullopt;
            });
    }

    // The frame: header, the four figures of the whole school, the tabs in order.
    void frameShowsTheSchoolsFigures() {
        auto f = signedIn();
        Finance screen(f->context);
        QCOMPARE(screen.findChild<PageHeader*>()->title(), u"Finance"_s);
        QVERIFY(labelTexts(&screen).contains(u"Fees, billing and expenses — "_s +
                                             f->school.school().name));
        // The expected figures come from the same stores through financeFigures, so this test
        // covers which figure is on which card and how it is written, not the sums themselves.
        const FinanceFigures figures = financeFigures(f->stores, kNhh);
        QCOMPARE(stat(screen, u"statCollected"_s), formatKESCompact(double(figures.collected)));
        QCOMPARE(stat(screen, u"statCollectionRate"_s),
                 QString::number(figures.collectionRate) + u'%');
        QCOMPARE(stat(screen, u"statOutstanding"_s), formatKESCompact(double(figures.outstanding)));
        QCOMPARE(stat(screen, u"statExpenses"_s), formatKESCompact(double(figures.expenses)));
        QStringList tabs;
        for (int i = 0; i < screen.tabs()->count(); ++i)
            tabs << screen.tabs()->tabText(i);
        // The list is compared whole, so adding, renaming or moving a tab has to be matched here.
        QCOMPARE(tabs, (QStringList{u"Arrears"_s, u"M-Pesa"_s, u"Invoices"_s, u"Fee Structures"_s,
                                    u"Payments"_s, u"Expenses"_s, u"Scholarships"_s}));
        QCOMPARE(screen.tabs()->currentIndex(), 0);
    }

    // "Save Receipt" only for a chosen invoice and 0 < amount <= its balance.
    void saveNeedsAnInvoiceAndAnAmountWithinItsBalance_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no invoice") << false << u"100"_s << false;
        QTest::newRow("empty amount") << true << u""_s << false;
        QTest::newRow("zero") << true << u"0"_s << false;
        QTest::newRow("negative") << true << u"-5"_s << false;
        QTest::newRow("not a number") << true << u"abc"_s << false;
        QTest::newRow("one shilling") << true << u"1"_s << true;
        // "balance" and "balance+1" are words that the test replaces with numbers, because the
        // balance is not known until an invoice has been chosen.
        QTest::newRow("the whole balance") << true << u"balance"_s << true;
        QTest::newRow("more than the balance") << true << u"balance+1"_s << false;
    }
    void saveNeedsAnInvoiceAndAnAmountWithinItsBalance() {
        QFETCH(bool, choose);
        QFETCH(QString, amount);
        QFETCH(bool, enabled);
        auto f = signedIn();
        Finance screen(f->context);
        RecordPaymentDialog* dialog = screen.recordPaymentDialog();
        QCOMPARE(dialog->invoiceChoice()->placeholderText(), u"Select invoice"_s);
        if (choose)
            dialog->invoiceChoice()->setCurrentIndex(0);
        // Stays 0 when nothing is chosen, since the empty number matches no invoice. The one row
        // without an invoice types a plain 100 and does not use it.
        qint64 balance = 0;
        for (const Invoice& inv : invoicesFor(f->stores, kNhh))
            if (inv.invoiceNo == dialog->invoiceChoice()->currentData().toString())
                balance = invoiceBalance(inv);
        // With an invoice balance of 12000 the two words become 12000, which may be saved, and
        // 12001, which may not.
        if (amount == u"balance")
            amount = QString::number(balance);
        else if (amount == u"balance+1")
            amount = QString::number(balance + 1);
        dialog->amountField()->setText(amount);
        QCOMPARE(dialog->saveButton()->isEnabled(), enabled);
    }

    // Saving receipts at once, then shows the service's number; the fields
    // are cleared and every figure moves.
    void savingAReceiptShowsTheServicesNumber() {
        auto f = signedIn();
        Finance screen(f->context);
        // Kept as text from before the receipt, to be compared with the card afterwards.
        const QString outstanding = stat(screen, u"statOutstanding"_s);
        RecordPaymentDialog* dialog = screen.recordPaymentDialog();
        dialog->invoiceChoice()->setCurrentIndex(0);
        // The item's data holds the bare invoice number, while its text adds more behind a dash
        // and ends with the amount due.
        const QString invoiceNo = dialog->invoiceChoice()->currentData().toString();
        QVERIFY(dialog->invoiceChoice()->currentText().startsWith(invoiceNo + u" — "_s));
        QVERIFY(dialog->invoiceChoice()->currentText().endsWith(u" due)"_s));
        qint64 balance = 0;
        for (const Invoice& inv : invoicesFor(f->stores, kNhh))
            if (inv.invoiceNo == invoiceNo)
                balance = invoiceBalance(inv);
        // Paying the whole balance is what lets the test expect the status "paid" and the
        // invoice's absence from the choice at the end.
        dialog->amountField()->setText(QString::number(balance));
        // Not the default method, so the return to "M-Pesa" below proves that the form was reset.
        dialog->methodChoice()->setCurrentText(u"Cash"_s);
        dialog->saveButton()->click();

        // Checked straight after the click with no event loop in between: the form is cleared
        // without waiting for the service.
        QCOMPARE(dialog->invoiceChoice()->currentIndex(), -1);
        QVERIFY(dialog->amountField()->text().isEmpty());
        QCOMPARE(dialog->methodChoice()->currentText(), u"M-Pesa"_s);
        // The card shows a compact, rounded figure, so a receipt under 1000 may leave its text as
        // it was; such a balance is let through.
        QVERIFY(stat(screen, u"statOutstanding"_s) != outstanding || balance < 1000);
        // The toast carries the service's number, so it can appear only after the answer. The
        // macro keeps the event loop running while it waits, for 20 seconds at most. Comparing the
        // full list also rules out a second toast.
        QTRY_COMPARE_WITH_TIMEOUT(
            f->toastTexts(),
            (QList<QPair<QString, QString>>{
                {u"Receipt RCT-9107 saved"_s,
                 formatKES(double(balance)) + u" against "_s + invoiceNo + u"."_s}}),
            20000);
        // The newest payment comes first in the stores and in the table, and by now it must bear
        // the service's number in both.
        const Payment first = paymentsFor(f->stores, kNhh).first();
        QCOMPARE(first.receiptNo, u"RCT-9107"_s);
        auto* payments = screen.findChild<QTableView*>(u"paymentsTable"_s);
        QCOMPARE(column(payments, 0).first(), u"RCT-9107"_s);
        // Column 4 holds the reference. None was typed, so the dash is expected.
        QCOMPARE(column(payments, 4).first(), u"—"_s);
        for (const Invoice& inv : invoicesFor(f->stores, kNhh))
            if (inv.invoiceNo == invoiceNo)
                QCOMPARE(inv.status, u"paid"_s);
        // A paid invoice is no longer on offer.
        QCOMPARE(dialog->invoiceChoice()->findData(invoiceNo), -1);
    }

    // The invoice search is case-blind and untrimmed; the status filter is exact.
    void invoiceFilters() {
        auto f = signedIn();
        Finance screen(f->context);
        auto* tab = screen.findChild<InvoicesTab*>();
        auto* search = tab->findChild<QLineEdit*>(u"invoiceSearch"_s);
        auto* status = tab->findChild<QComboBox*>(u"invoiceStatusFilter"_s);
        QCOMPARE(search->placeholderText(), u"Search by student or invoice number..."_s);
        // Takes the fourth invoice, so the school needs at least four of them.
        const Invoice some = invoicesFor(f->stores, kNhh).at(3);
        // The number in lower case must still find its invoice, and that one alone.
        search->setText(some.invoiceNo.toLower());
        QCOMPARE(tab->visibleInvoices().size(), 1);
        // The leading space is kept as part of the search, so the same number now finds nothing
        // and the empty state comes up.
        search->setText(u" "_s + some.invoiceNo);
        QCOMPARE(tab->visibleInvoices().size(), 0);
        auto* stack = tab->findChild<QStackedWidget*>(u"invoicesTableStack"_s);
        auto* empty = qobject_cast<EmptyState*>(stack->currentWidget());
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"No invoices match these filters"_s);
        // Cleared so that the status filter is tried by itself; the leftover text would still
        // match nothing.
        search->clear();
        status->setCurrentText(u"Overdue"_s);
        // Without this check the loop below would also pass on an empty list.
        QVERIFY(!tab->visibleInvoices().isEmpty());
        for (const Invoice& inv : tab->visibleInvoices())
            QCOMPARE(inv.status, u"overdue"_s);
        QCOMPARE(headers(tab->findChild<QTableView*>(u"invoicesTable"_s)),
                 (QStringList{u"Invoice"_s, u"Student"_s, u"Class"_s, u"Billed"_s, u"Paid"_s,
                              u"Balance"_s, u"Status"_s}));
    }

    // The "Flag" column and the note come and go with exam clearance.
    void clearanceFlagFollowsTheSetting_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("clearance on") << true;
        QTest::newRow("clearance off") << false;
    }
    void clearanceFlagFollowsTheSetting() {
        QFETCH(bool, enabled);
        auto f = signedIn();
        SchoolSettings settings = schoolSettings(f->stores, kNhh);
        // The amount is 20000 in both rows, so the switch alone makes the difference. It is stored
        // before the screen is built, so no refresh is needed.
        settings.examClearance = {enabled, 20000};
        setSchoolSettings(f->stores, kNhh, settings);
        Finance screen(f->context);
        screen.show();
        auto* table = screen.findChild<QTableView*>(u"arrearsTable"_s);
        QCOMPARE(headers(table).contains(u"Flag"_s), enabled);
        // isVisibleTo looks at the note and its parents up to the screen, so the answer does not
        // depend on the window really being on display.
        QCOMPARE(screen.findChild<QLabel*>(u"examClearanceNote"_s)->isVisibleTo(&screen), enabled);
        if (enabled) {
            const QList<ArrearsLine> lines = screen.findChild<ArrearsTab*>()->visibleLines();
            // The column is found by its title because it exists only while clearance is on.
            const int flag = int(headers(table).indexOf(u"Flag"_s));
            // The limit itself counts: a balance of 20000 is flagged "Exam" and one of 19999
            // leaves the cell empty. Row r of the table must belong to line r of visibleLines().
            for (int r = 0; r < lines.size(); ++r)
                QCOMPARE(column(table, flag).at(r),
                         lines.at(r).balance >= 20000 ? u"Exam"_s : QString());
        }
    }

    // A student paid up with money to spare is no longer in arrears; the
    // invoice shows the credit and leads to the statement.
    void creditIsReachedFromTheInvoice() {
        auto f = signedIn();
        Finance screen(f->context);
        Invoice only;
        QHash<QString, int> owing;
        // The comparison adds 1 for an invoice with something left to pay and 0 for a settled one.
        // A student with two open invoices and one paid ends at 2.
        for (const Invoice& inv : invoicesFor(f->stores, kNhh))
            owing[inv.studentId] += invoiceBalance(inv) > 0;
        // Looks for a student with a single open invoice, so that paying this one clears the whole
        // debt and the surplus cannot be set against another bill.
        for (const Invoice& inv : invoicesFor(f->stores, kNhh))
            if (invoiceBalance(inv) > 0 && owing.value(inv.studentId) == 1) {
                only = inv;
                break;
            }
        // A default Invoice has no id, so this fails when the data hold no such student.
        QVERIFY(!only.id.isEmpty());
        // Written straight to the stores, because the payment dialog does not allow more than the
        // balance. The 900 on top is what the credit checks below look for.
        QVERIFY(recordPayment(f->stores, kNhh, only.invoiceNo, invoiceBalance(only) + 900,
                              u"Cash"_s, {}, u"Joseph Kamau"_s));
        f->school.refresh();
        // The student's debt is gone, so the refreshed list must not hold a line for them.
        for (const ArrearsLine& l : screen.findChild<ArrearsTab*>()->visibleLines())
            QVERIFY(l.studentId != only.studentId);
        auto* invoices = screen.findChild<InvoicesTab*>();
        invoices->openInvoice(only);
        auto* dialog = screen.findChild<InvoiceDialog*>();
        // The payment was the balance plus 900, so 900 is left over as the student's credit.
        QCOMPARE(dialog->findChild<QLabel*>(u"invoiceStudentCredit"_s)->text(),
                 u"Credit "_s + formatKES(900));
        dialog->findChild<QPushButton*>(u"openStatementButton"_s)->click();
        // The statement opens in a dialog of its own, found below the screen, and it must belong
        // to the student of the invoice.
        auto* account = screen.findChild<StudentFinanceDialog*>();
        QVERIFY(account);
        QCOMPARE(account->studentId(), only.studentId);
        // Column 4 is the running balance. After the last entry it lies 900 below zero, which is
        // shown as a credit and not as a negative number.
        QCOMPARE(column(account->findChild<QTableView*>(u"statementTable"_s), 4).last(),
                 u"Credit "_s + formatKES(900));
    }

    // A list the school does not have shows its empty state; the others are unaffected.
    void emptyListsShowTheirEmptyState_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("title");
        QTest::newRow("scholarships") << u"scholarships"_s << u"scholarshipsTableStack"_s
                                      << u"No scholarships or bursaries"_s;
        QTest::newRow("expenses") << u"expenses"_s << u"expensesTableStack"_s
                                  << u"No expenses recorded"_s;
        QTest::newRow("payments") << u"payments"_s << u"paymentsTableStack"_s
                                  << u"No payments received"_s;
        QTest::newRow("promises") << u"promises"_s << u"promisesTableStack"_s
                                  << u"No promises recorded"_s;
    }
    void emptyListsShowTheirEmptyState() {
        QFETCH(QString, list);
        QFETCH(QString, stack);
        QFETCH(QString, title);
        auto f = signedIn();
        // True for the school's own records, and removeIf drops those for which it is true. The
        // school's list becomes empty while other schools keep theirs.
        const auto notHere = [](const auto& r) { return r.schoolId == kNhh; };
        if (list == u"scholarships")
            f->stores.expenses.scholarships.removeIf(notHere);
        else if (list == u"expenses")
            f->stores.expenses.expenses.removeIf(notHere);
        else if (list == u"payments")
            f->stores.payments.payments.removeIf(notHere);
        else
            f->stores.payments.promises.removeIf(notHere);
        // Built after the removal, so the screen reads the shortened list from the start.
        Finance screen(f->context);
        const QStringList stacks{u"scholarshipsTableStack"_s, u"expensesTableStack"_s,
                                 u"paymentsTableStack"_s, u"promisesTableStack"_s};
        // All four lists are looked at in each row: for "expenses" the cast must succeed for
        // expensesTableStack and give null for the other three, which still show their tables.
        for (const QString& name : stacks) {
            auto* shown = screen.findChild<QStackedWidget*>(name);
            auto* empty = qobject_cast<EmptyState*>(shown->currentWidget());
            QCOMPARE(empty != nullptr, name == stack);
            if (empty)
                QCOMPARE(empty->title(), title);
        }
        // The card adds up the same list, so it has to fall to zero with it.
        if (list == u"expenses")
            QCOMPARE(stat(screen, u"statExpenses"_s), formatKESCompact(0));
    }

    // An overpayment shows on the statement as credit, and a promise made
    // from the dialog is listed and toasted once the service has it.
    void statementShowsCreditAndTakesAPromise() {
        auto f = signedIn();
        Finance screen(f->context);
        auto* arrears = screen.findChild<ArrearsTab*>();
        // A copy, because the payment below takes this student off the list while the line is
        // still needed to open the account.
        const ArrearsLine line = arrears->visibleLines().first();
        // The whole debt and 2500 more are paid against the first invoice alone, even if the
        // student has others. This sets up the two different credits compared below.
        QVERIFY(recordPayment(f->stores, kNhh, line.invoices.first().invoiceNo, line.balance + 2500,
                              u"Cash"_s, {}, u"Joseph Kamau"_s));
        f->school.refresh();
        // Paid up: the student has left the arrears list; open the account anyway.
        arrears->openStudent(line);
        auto* dialog = screen.findChild<StudentFinanceDialog*>();
        QVERIFY(dialog);
        auto* statement = dialog->findChild<QTableView*>(u"statementTable"_s);
        QCOMPARE(headers(statement),
                 (QStringList{u"Date"_s, u"Item"_s, u"Billed"_s, u"Paid"_s, u"Balance"_s}));
        // The statement sets everything billed against everything paid, so of the surplus just the
        // 2500 remains.
        QCOMPARE(column(statement, 4).last(), u"Credit "_s + formatKES(2500));
        // Money beyond the first invoice is held as credit beside the other bills.
        const qint64 credit = studentCredit(f->stores, kNhh, line.studentId);
        // With a debt of 30000 of which the first invoice is 18000, the payment is 32500 and the
        // credit held is 32500 - 18000 = 14500. The statement above still ends at 2500, because it
        // also counts the 12000 open on the other bills.
        QCOMPARE(credit, line.balance + 2500 - invoiceBalance(line.invoices.first()));
        QVERIFY(labelTexts(dialog).contains(u"Credit "_s + formatKES(double(credit))));

        // The button needs both an amount and a date. It is checked with neither, with the amount
        // alone and with both, so the order of these steps matters.
        QVERIFY(!dialog->recordPromiseButton()->isEnabled());
        dialog->promiseAmount()->setText(u"15000"_s);
        QVERIFY(!dialog->recordPromiseButton()->isEnabled());
        // A week after 13 August 2026, the day on which the service's answer says the promise was
        // made.
        dialog->promiseDate()->setDate(QDate(2026, 8, 20));
        QVERIFY(dialog->recordPromiseButton()->isEnabled());
        dialog->recordPromiseButton()->click();
        // The field is emptied and the promise listed at once, before the service has answered.
        QVERIFY(dialog->promiseAmount()->text().isEmpty());
        QVERIFY(labelTexts(dialog).contains(u"Ksh\u00A015,000 by 20 Aug 2026"_s));
        // The promise's toast must be the only one, so the payment written directly to the stores
        // must not have raised any.
        QTRY_COMPARE_WITH_TIMEOUT(
            f->toastTexts(),
            (QList<QPair<QString, QString>>{
                {u"Promise recorded"_s,
                 u"Ksh\u00A015,000 by 20 Aug 2026. Kept/broken is tracked against payments."_s}}),
            20000);
        // The entry listed at once has taken the id from the service's answer, and it comes first
        // among the student's promises.
        QCOMPARE(promisesFor(f->stores, kNhh, line.studentId).first().id, u"prm-new-140"_s);
    }
};

QTEST_MAIN(TestFinance)
#include "tst_finance.moc"
