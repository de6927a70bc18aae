/*
 * Lists the school's invoices in a table filtered by text and status, and opens a dialog for the
 * chosen row. recompute() loads the full list into m_invoices; applyFilters() derives m_visible
 * from it and fills the model, so typing in the search field does not read the stores again. Row
 * clicks are resolved against m_visible, which therefore has to match the table's rows in number
 * and order.
 */
#include "client/screens/finance/invoicestab.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/financewidgets.h"
#include "client/screens/finance/invoicedialog.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/tablecells.h"
#include "core/finance/invoicing.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

InvoicesTab::InvoicesTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"invoicesTab"_s);
    QVBoxLayout* column = tabColumn(this);
    m_search = new QLineEdit;
    m_search->setObjectName(u"invoiceSearch"_s);
    m_search->setAccessibleName(u"Search invoices"_s);
    m_search->setPlaceholderText(u"Search by student or invoice number..."_s);
    m_search->setClearButtonEnabled(true);
    m_status = new QComboBox;
    m_status->setObjectName(u"invoiceStatusFilter"_s);
    m_status->setAccessibleName(u"Status"_s);
    // Added without item data, so currentData() gives an empty string, which applyFilters() takes
    // as no status filter.
    m_status->addItem(u"All statuses"_s);
    for (const QString& status : {u"paid"_s, u"partial"_s, u"pending"_s, u"overdue"_s})
        m_status->addItem(invoiceStatusLabel(status), status);
    m_status->setMinimumWidth(180);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    filters->addWidget(m_search, 2);
    filters->addWidget(m_status);
    filters->addStretch(1);
    column->addLayout(filters);

    m_model = new RecordTableModel(this);
    m_stack =
        tableOrEmpty(m_model, u"invoicesTable"_s, u"Invoices"_s,
                     QIcon::fromTheme(u"document-edit"_s), u"No invoices match these filters"_s,
                     u"Try a different status or clear the search field."_s);
    auto* table = qobject_cast<QTableView*>(m_stack->widget(0));
    table->setCursor(Qt::PointingHandCursor);
    connect(table, &QTableView::clicked, this, &InvoicesTab::onRowClicked);
    // Adds the keyboard route next to the mouse. Where one gesture raises both signals,
    // openInvoice() closes the first dialog before opening the second.
    connect(table, &QTableView::activated, this, &InvoicesTab::onRowClicked);
    column->addWidget(m_stack, 1);

    // Connected after the combo box is filled: adding the first item changes the current index,
    // and applyFilters() would then run before the model and stack exist.
    connect(m_search, &QLineEdit::textChanged, this, &InvoicesTab::applyFilters);
    connect(m_status, &QComboBox::currentIndexChanged, this, &InvoicesTab::applyFilters);
}

void InvoicesTab::recompute() {
    m_invoices = invoicesFor(m_context.stores, m_context.school.school().id);
    // The filters are applied again to the fresh list, so a refresh keeps what the user has typed
    // and chosen.
    applyFilters();
}

void InvoicesTab::applyFilters() {
    // The query is taken as typed: a leading space is part of it.
    const QString needle = m_search->text().toLower();
    const QString status = m_status->currentData().toString();
    m_visible.clear();
    // Both filters must match, while the text may be in either the name or the number. Both sides
    // are lowercased, so "INV-2" finds "inv-20", and an empty search matches every invoice.
    for (const Invoice& inv : std::as_const(m_invoices))
        if ((status.isEmpty() || inv.status == status) &&
            (inv.studentName.toLower().contains(needle) ||
             inv.invoiceNo.toLower().contains(needle)))
            m_visible.append(inv);

    using I = Invoice;
    m_model->setRecords<I>(
        m_visible,
        {
            textColumn<I>(u"Invoice"_s, [](const I& i) { return i.invoiceNo; }),
            textColumn<I>(u"Student"_s, [](const I& i) { return i.studentName; }),
            textColumn<I>(u"Class"_s, [](const I& i) { return i.className; }),
            numberColumn<I>(u"Billed"_s, [](const I& i) { return formatKES(double(i.amount)); }),
            numberColumn<I>(u"Paid"_s, [](const I& i) { return formatKES(double(i.paid)); }),
            numberColumn<I>(u"Balance"_s,
                            [](const I& i) { return formatKES(double(invoiceBalance(i))); }),
            badgeColumn<I>(
                u"Status"_s, [](const I& i) { return invoiceStatusLabel(i.status); },
                [](const I& i) { return invoiceStatusVariant(i.status); }),
        });
    // The empty page appears both when the filters exclude everything and when the school has no
    // invoices.
    showTableOrEmpty(m_stack, !m_visible.isEmpty());
}

void InvoicesTab::onRowClicked(const QModelIndex& index) {
    // The view's row is used directly as an index into m_visible, so putting a sorting or
    // filtering proxy between them would open the wrong invoice. The range check covers an index
    // beyond the current list.
    if (index.isValid() && index.row() < m_visible.size())
        openInvoice(m_visible.at(index.row()));
}

void InvoicesTab::openInvoice(const Invoice& invoice) {
    // Finds earlier dialogs through ownership, which works because each one is created with this
    // tab as parent. A statement opened from an invoice is of another type and is left alone.
    for (InvoiceDialog* open : findChildren<InvoiceDialog*>())
        open->close();
    auto* dialog = new InvoiceDialog(m_context, invoice, this);
    // Each opening builds a new dialog, so a closed one has to free itself or it would pile up
    // under the tab.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kitabora
