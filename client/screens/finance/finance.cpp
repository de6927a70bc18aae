/*
 * Assembles the finance page from a header, four stat cards and a tab strip, and refreshes them
 * together. The constructor creates the widgets and then registers recompute() with the page
 * skeleton as the reaction to changes in the school context. recompute() takes the headline
 * figures from the stores and passes the refresh on to the tabs, which read their own data. The
 * payment dialog stands apart: it is created on demand and joins the refresh only once it exists.
 */
#include "client/screens/finance/finance.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/arrearstab.h"
#include "client/screens/finance/feestructurestab.h"
#include "client/screens/finance/invoicestab.h"
#include "client/screens/finance/mpesatab.h"
#include "client/screens/finance/paymentstab.h"
#include "client/screens/finance/recordpaymentdialog.h"
#include "client/screens/finance/spendingtabs.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/statcard.h"
#include "core/finance/invoicing.h"
#include "core/util/format.h"
#include "core/util/wire.h"

#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

Finance::Finance(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"financeScreen"_s);
    PageSkeleton page(this, u"Finance"_s);
    m_header = page.header();
    auto* record = new QPushButton(QIcon::fromTheme(u"list-add"_s), u"Record Payment"_s);
    record->setObjectName(u"recordPaymentButton"_s);
    record->setAccessibleName(u"Record Payment"_s);
    record->setProperty("variant", u"primary"_s);
    // Goes through the accessor, so the first click creates the dialog and later clicks reopen the
    // same one. open() returns at once and does not wait for the dialog to finish.
    connect(record, &QPushButton::clicked, this, [this] { recordPaymentDialog()->open(); });
    m_header->addAction(record);

    m_collected = page.addStat(u"statCollected"_s, u"Collected This Term"_s,
                               QIcon::fromTheme(u"wallet-open"_s));
    m_rate = page.addStat(u"statCollectionRate"_s, u"Collection Rate"_s,
                          QIcon::fromTheme(u"office-chart-line"_s));
    m_outstanding =
        page.addStat(u"statOutstanding"_s, u"Outstanding"_s, QIcon::fromTheme(u"dialog-warning"_s));
    m_expenses =
        page.addStat(u"statExpenses"_s, u"Expenses"_s, QIcon::fromTheme(u"view-financial-list"_s));

    m_tabs = page.addTabs(u"financeTabs"_s, u"Finance"_s);
    m_arrears = new ArrearsTab(context);
    m_tabs->addTab(m_arrears, u"Arrears"_s);
    m_mpesa = new MpesaTab(context);
    // The same widget as m_mpesa, held as a plain QWidget so that mpesaPage() can hand it out
    // without exposing the tab's type.
    m_mpesaPage = m_mpesa;
    m_mpesaPage->setObjectName(u"mpesaTab"_s);
    m_tabs->addTab(m_mpesaPage, u"M-Pesa"_s);
    m_invoices = new InvoicesTab(context);
    m_tabs->addTab(m_invoices, u"Invoices"_s);
    m_structures = new FeeStructuresTab(context);
    m_tabs->addTab(m_structures, u"Fee Structures"_s);
    m_payments = new PaymentsTab(context);
    m_tabs->addTab(m_payments, u"Payments"_s);
    // Not a page itself: it supplies the two pages added below, and a single recompute() call on
    // it serves both.
    m_spending = new SpendingTabs(context, this);
    m_tabs->addTab(m_spending->expenses(), u"Expenses"_s);
    m_tabs->addTab(m_spending->scholarships(), u"Scholarships"_s);
    m_tabs->setCurrentIndex(0);

    // Registered last because recompute() uses the header, stat cards and tabs without null
    // checks, so they must exist before it can run.
    page.recomputeOnChanges(m_context.school, [this] { recompute(); });
}

RecordPaymentDialog* Finance::recordPaymentDialog() {
    // Created with the screen as parent and never reset here, so an entry typed earlier survives
    // closing the dialog.
    if (!m_recordPayment)
        m_recordPayment = new RecordPaymentDialog(m_context, this);
    return m_recordPayment;
}

void Finance::recompute() {
    const School school = m_context.school.school();
    m_header->setDescription(u"Fees, billing and expenses — "_s + school.name);
    const FinanceFigures figures = financeFigures(m_context.stores, school.id);
    m_collected->setValue(formatKESCompact(double(figures.collected)));
    // The rate is not multiplied here, so it must already be on a percent scale: 85 reads as
    // "85%".
    m_rate->setValue(plainNumber(figures.collectionRate) + u'%');
    m_outstanding->setValue(formatKESCompact(double(figures.outstanding)));
    m_expenses->setValue(formatKESCompact(double(figures.expenses)));

    m_arrears->recompute();
    m_mpesa->recompute();
    m_invoices->recompute();
    m_structures->recompute();
    m_payments->recompute();
    m_spending->recompute();
    // Null until the dialog is first asked for; the refresh must not create it.
    if (m_recordPayment)
        m_recordPayment->recompute();
}

} // namespace kitabora
