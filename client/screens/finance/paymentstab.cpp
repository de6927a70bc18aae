/*
 * Lists the payments of the current school in a read-only table, with an empty-state page in its
 * place when there are none. The constructor builds the model and the stack once; recompute() then
 * reads the payments from the stores and replaces the records. The constructor does not load
 * anything, so the owner has to call recompute() for the first fill as well as after changes.
 */
#include "client/screens/finance/paymentstab.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/financewidgets.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/tablecells.h"
#include "core/finance/ledger.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

PaymentsTab::PaymentsTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"paymentsTab"_s);
    auto* column = tabColumn(this);
    m_model = new RecordTableModel(this);
    m_stack = tableOrEmpty(m_model, u"paymentsTable"_s, u"Payments"_s,
                           QIcon::fromTheme(u"wallet-open"_s), u"No payments received"_s,
                           u"M-Pesa, bank and cash receipts will appear here."_s);
    column->addWidget(m_stack, 1);
}

void PaymentsTab::recompute() {
    const QList<Payment> payments = paymentsFor(m_context.stores, m_context.school.school().id);
    using P = Payment;
    // Columns are passed with the records on each call, so a new column needs only an entry here.
    m_model->setRecords<P>(
        payments,
        {
            textColumn<P>(u"Receipt"_s, [](const P& p) { return p.receiptNo; }),
            textColumn<P>(u"Student"_s, [](const P& p) { return p.studentName; }),
            numberColumn<P>(u"Amount"_s, [](const P& p) { return formatKES(double(p.amount)); }),
            badgeColumn<P>(
                u"Method"_s, [](const P& p) { return p.method; },
                [](const P& p) {
                    // An exact text match: any other spelling of the method gets the outlined
                    // badge.
                    return p.method == u"M-Pesa" ? BadgeVariant::Neutral : BadgeVariant::Outline;
                }),
            textColumn<P>(u"Reference"_s, [](const P& p) { return p.reference; }),
            textColumn<P>(u"Date"_s, [](const P& p) { return formatDate(p.date); }),
        });
    showTableOrEmpty(m_stack, !payments.isEmpty());
}

} // namespace kitabora
