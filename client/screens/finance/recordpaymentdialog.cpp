/*
 * Takes a payment against an invoice that is not yet paid and hands it to sendPayment().
 * recompute() fills the invoice list from the stores; each edit of the invoice or amount then runs
 * updateState(), which decides whether Save is enabled. save() relies on that decision, copies the
 * fields, closes and clears the dialog, and sends last. The combo box rows and m_offered share one
 * order, and chosenInvoice() depends on it.
 */
#include "client/screens/finance/recordpaymentdialog.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/financechanges.h"
#include "client/screens/finance/financewidgets.h"
#include "client/session/schoolcontext.h"
#include "core/finance/invoicing.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A whole number of shillings as typed, or 0 when it is not one.
qint64 typedAmount(const QString& text) {
    // Surrounding blanks are dropped, so " 1500 " gives 1500, while "12.5", an empty field or a
    // number too large for 64 bits gives 0. A negative number comes through as typed, so callers
    // must test for more than 0.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

RecordPaymentDialog::RecordPaymentDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context) {
    setObjectName(u"recordPaymentDialog"_s);
    setWindowTitle(u"Record Payment"_s);
    setAccessibleName(u"Record Payment"_s);
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* heading = sectionHeading(u"Record Payment"_s);
    QFont large = heading->font();
    large.setPointSizeF(large.pointSizeF() + 3);
    heading->setFont(large);
    column->addWidget(heading);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setVerticalSpacing(8);
    m_invoice = new QComboBox;
    m_invoice->setObjectName(u"paymentInvoice"_s);
    m_invoice->setAccessibleName(u"Invoice"_s);
    // Shown while the current index is -1, which is how the dialog says that no invoice is chosen.
    m_invoice->setPlaceholderText(u"Select invoice"_s);
    form->addRow(u"Invoice"_s, m_invoice);

    m_amount = new QLineEdit;
    m_amount->setObjectName(u"paymentAmount"_s);
    m_amount->setAccessibleName(u"Amount (KES)"_s);
    m_amount->setPlaceholderText(u"0"_s);
    m_hint = mutedLine({});
    m_hint->setObjectName(u"paymentBalanceHint"_s);
    auto* amountBlock = new QWidget;
    auto* amountColumn = new QVBoxLayout(amountBlock);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(4);
    amountColumn->addWidget(m_amount);
    amountColumn->addWidget(m_hint);
    form->addRow(u"Amount (KES)"_s, amountBlock);

    m_method = new QComboBox;
    m_method->setObjectName(u"paymentMethod"_s);
    m_method->setAccessibleName(u"Method"_s);
    // The entry's text itself is what save() passes on as the method. The first entry is the
    // default that reset() goes back to.
    m_method->addItems({u"M-Pesa"_s, u"Bank Transfer"_s, u"Cash"_s, u"Cheque"_s});
    form->addRow(u"Method"_s, m_method);

    m_reference = new QLineEdit;
    m_reference->setObjectName(u"paymentReference"_s);
    m_reference->setAccessibleName(u"Reference"_s);
    m_reference->setPlaceholderText(u"M-Pesa code / slip number"_s);
    m_reference->setMaxLength(60);
    form->addRow(u"Reference"_s, m_reference);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"paymentCancel"_s);
    cancel->setAccessibleName(u"Cancel"_s);
    m_save = new QPushButton(u"Save Receipt"_s);
    m_save->setObjectName(u"paymentSave"_s);
    m_save->setAccessibleName(u"Save Receipt"_s);
    m_save->setProperty("variant", u"primary"_s);
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RecordPaymentDialog::save);
    // Method and reference are not connected because neither affects whether the payment can be
    // saved.
    connect(m_invoice, &QComboBox::currentIndexChanged, this, &RecordPaymentDialog::updateState);
    connect(m_amount, &QLineEdit::textChanged, this, &RecordPaymentDialog::updateState);
    recompute();
}

void RecordPaymentDialog::recompute() {
    // Remembered by invoice number, not by row, since rows can shift when the list is rebuilt. It
    // must be read before clear() drops the items.
    const QString chosen = m_invoice->currentData().toString();
    m_offered.clear();
    for (const Invoice& inv : invoicesFor(m_context.stores, m_context.school.school().id))
        if (inv.status != u"paid")
            m_offered.append(inv);
    // Clearing and refilling would otherwise emit currentIndexChanged and run updateState()
    // against a half-built list. The blocker lasts to the end of the method, hence the direct
    // updateState() call below.
    const QSignalBlocker quiet(m_invoice);
    m_invoice->clear();
    for (const Invoice& inv : std::as_const(m_offered))
        m_invoice->addItem(inv.invoiceNo + u" — "_s + inv.studentName + u" ("_s +
                               formatKES(double(invoiceBalance(inv))) + u" due)"_s,
                           inv.invoiceNo);
    // An invoice paid off in the meantime is no longer on offer.
    m_invoice->setCurrentIndex(chosen.isEmpty() ? -1 : m_invoice->findData(chosen));
    updateState();
}

const Invoice* RecordPaymentDialog::chosenInvoice() const {
    const int i = m_invoice->currentIndex();
    // The pointer leads into m_offered and holds only until recompute() refills that list.
    return i >= 0 && i < m_offered.size() ? &m_offered.at(i) : nullptr;
}

void RecordPaymentDialog::updateState() {
    const Invoice* inv = chosenInvoice();
    m_hint->setVisible(inv != nullptr);
    if (inv)
        m_hint->setText(formatKES(double(invoiceBalance(*inv))) +
                        u" outstanding on this invoice."_s);
    const qint64 amount = typedAmount(m_amount->text());
    // The amount may equal the balance but not pass it: with 4000 due, 4000 can be saved and 4001
    // cannot.
    m_save->setEnabled(inv && amount > 0 && amount <= invoiceBalance(*inv));
}

void RecordPaymentDialog::save() {
    const Invoice* inv = chosenInvoice();
    // The button's state carries the amount check from updateState(), so it is not worked out
    // again here.
    if (!inv || !m_save->isEnabled())
        return;
    // Everything is copied before reset() empties the fields. The invoice number is copied too,
    // because inv points into a list that recompute() can replace.
    const QString invoiceNo = inv->invoiceNo;
    const qint64 amount = typedAmount(m_amount->text());
    const QString method = m_method->currentText();
    const QString reference = m_reference->text();
    accept();
    reset();
    sendPayment(m_context, invoiceNo, amount, method, reference);
}

void RecordPaymentDialog::reset() {
    m_invoice->setCurrentIndex(-1);
    m_amount->clear();
    m_method->setCurrentIndex(0);
    m_reference->clear();
    // The calls above signal only when a value really changes, so the state is settled once more
    // here.
    updateState();
}

} // namespace kitabora
