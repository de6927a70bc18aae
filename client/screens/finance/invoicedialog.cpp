/*
 * Builds a dialog for one invoice entirely in its constructor, from the invoice passed in and
 * lookups in the stores. The column runs from title and figures through fee basis and credit to
 * the receipts and a button to the student's statement. The fee basis and credit parts appear only
 * when they apply. Nothing is kept for a later refresh, so the dialog shows the state at the time
 * it was opened and has to be made again to show newer figures.
 */
#include "client/screens/finance/invoicedialog.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/financewidgets.h"
#include "client/screens/finance/studentfinancedialog.h"
#include "client/widgets/badge.h"
#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QWidget* receiptLine(const Payment& p) {
    auto* line = new QWidget;
    // Named by receipt number so that a single line can be found among several.
    line->setObjectName(u"receipt-"_s + p.receiptNo);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(sectionHeading(p.receiptNo));
    text->addWidget(mutedLine(p.method + u" · "_s + p.reference + u" · "_s + formatDate(p.date)));
    // The text takes the spare width, which pushes the amount to the right edge.
    row->addLayout(text, 1);
    row->addWidget(new QLabel(formatKES(double(p.amount))), 0, Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

} // namespace

InvoiceDialog::InvoiceDialog(AppContext& context, const Invoice& invoice, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"invoiceDialog"_s);
    const QString title = invoice.invoiceNo + u" — "_s + invoice.studentName;
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto* heading = new QLabel(title);
    heading->setObjectName(u"invoiceDialogTitle"_s);
    QFont large = heading->font();
    large.setPointSizeF(large.pointSizeF() + 3);
    large.setWeight(QFont::DemiBold);
    heading->setFont(large);
    column->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Gives the three money cells below the same format and makes them selectable text.
    const auto money = [](qint64 v) { return plainValue(formatKES(double(v))); };
    grid->addWidget(labelledValue(u"Class"_s, plainValue(invoice.className), u"fieldClass"_s), 0,
                    0);
    grid->addWidget(labelledValue(u"Term"_s,
                                  plainValue(u"Term "_s + QString::number(invoice.term) + u", "_s +
                                             QString::number(invoice.year)),
                                  u"fieldTerm"_s),
                    0, 1);
    grid->addWidget(labelledValue(u"Billed"_s, money(invoice.amount), u"fieldBilled"_s), 1, 0);
    grid->addWidget(labelledValue(u"Paid"_s, money(invoice.paid), u"fieldPaid"_s), 1, 1);
    // The balance is computed from the invoice by the shared helper instead of being read from a
    // field, which keeps it in step with the Balance column of the invoice table.
    grid->addWidget(labelledValue(u"Balance"_s, money(invoiceBalance(invoice)), u"fieldBalance"_s),
                    2, 0);
    // The holder lets the badge keep its natural width: the stretch after it takes up the rest of
    // the grid cell.
    auto* badgeHolder = new QWidget;
    auto* badgeRow = new QHBoxLayout(badgeHolder);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(
        new Badge(invoiceStatusLabel(invoice.status), invoiceStatusVariant(invoice.status)));
    badgeRow->addStretch(1);
    grid->addWidget(labelledValue(u"Status"_s, badgeHolder, u"fieldStatus"_s), 2, 1);
    column->addLayout(grid);

    const Stores& stores = context.stores;
    const std::optional<Student> student = studentById(stores, invoice.schoolId, invoice.studentId);
    // The student is tested first because the block dereferences it. An invoice whose student
    // cannot be found, or a school without boarding, gets no fee basis at all.
    if (student && schoolSettings(stores, invoice.schoolId).boardingEnabled) {
        auto* basis = new QWidget;
        basis->setObjectName(u"feeBasis"_s);
        auto* basisColumn = new QVBoxLayout(basis);
        basisColumn->setContentsMargins(0, 0, 0, 0);
        basisColumn->setSpacing(4);
        basisColumn->addWidget(mutedLine(u"Fee basis"_s));
        // Any residence other than "boarder" is shown as a day scholar.
        const bool boarder = effectiveResidence(stores, *student) == u"boarder";
        basisColumn->addWidget(sectionHeading(boarder ? u"Boarder"_s : u"Day scholar"_s));
        // Looked up by the invoice's own class, term and year, so an old invoice is explained by
        // the structure of its own term and not by the current one.
        const BoardingCharge charge = boardingChargeFor(stores, invoice.schoolId, invoice.className,
                                                        invoice.term, invoice.year);
        // A charge of 12000 reads as "Includes" that amount for a boarder and "Excludes" it for a
        // day scholar. When the charge is not known its amount is not shown, and the text says
        // that no structure is set.
        basisColumn->addWidget(
            plainValue(charge.known ? (boarder ? u"Includes "_s : u"Excludes "_s) +
                                          formatKES(double(charge.amount)) + u" boarding"_s
                                    : u"No fee structure set for this class and term"_s));
        column->addWidget(basis);
    }

    // Money the student paid beyond their bills waits as credit for the next invoice.
    const qint64 credit = studentCredit(stores, invoice.schoolId, invoice.studentId);
    // A student without credit gets no badge, rather than one showing zero.
    if (credit > 0) {
        auto* badge = new Badge(u"Credit "_s + formatKES(double(credit)), BadgeVariant::Success);
        badge->setObjectName(u"invoiceStudentCredit"_s);
        auto* creditRow = new QHBoxLayout;
        creditRow->addWidget(badge);
        creditRow->addStretch(1);
        column->addLayout(creditRow);
    }

    column->addWidget(sectionHeading(u"Receipts against this invoice"_s));
    const QList<Payment> receipts = paymentsFor(stores, invoice.schoolId, invoice.invoiceNo);
    // With no receipts the note stands alone, as the loop after it has nothing to add.
    if (receipts.isEmpty())
        column->addWidget(mutedLine(u"No payments yet."_s));
    for (const Payment& p : receipts)
        column->addWidget(receiptLine(p));
    column->addStretch(1);

    auto* statement = new QPushButton(u"Open statement"_s);
    statement->setObjectName(u"openStatementButton"_s);
    statement->setAccessibleName(u"Open statement"_s);
    // The invoice is captured by copy, because the constructor's reference may be gone by the time
    // the button is clicked. The context is captured by reference and must outlive the dialog.
    connect(statement, &QPushButton::clicked, this, [this, &context, invoice] {
        // Takes this dialog's parent as its own: this dialog closes next and may be deleted on
        // closing, which would destroy the statement if it were a child.
        auto* account = new StudentFinanceDialog(context, invoice.studentId, parentWidget());
        account->setAttribute(Qt::WA_DeleteOnClose);
        // Closes first so that the two modal dialogs are not stacked. From here on the handler
        // uses only the local pointer and no members.
        close();
        account->open();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(statement);
    column->addLayout(buttons);
}

} // namespace kitabora
