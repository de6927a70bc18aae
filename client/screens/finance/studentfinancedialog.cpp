/*
 * Shows one student's account: balance and badges, a billing statement with running balance, and
 * promises to pay, with a form to add a promise. The constructor builds the fixed frame and the
 * form once; recompute() rebuilds the rest from the stores, at the start and whenever the school's
 * data version changes. The form is left alone by recompute(), so a refresh does not disturb what
 * is being typed. updateForm() controls the button, and recordPromise() passes the input to
 * sendPromise() and leaves the refresh to the data change signal.
 */
#include "client/screens/finance/studentfinancedialog.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/financechanges.h"
#include "client/screens/finance/financewidgets.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/tablecells.h"
#include "core/finance/arrears.h"
#include "core/finance/ledger.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Stands for "no date chosen", as QDateEdit cannot be empty. It is also the field's minimum, so
// this one day cannot be entered as a promise date.
const QDate kNoDate(2000, 1, 1);

qint64 typedAmount(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Text that is not a whole number, or overflows 64 bits, counts as 0, which both callers
    // refuse along with negative amounts.
    return ok ? n : 0;
}

void clear(QLayout* layout) {
    // takeAt() gives up ownership of the item, so it has to be deleted here. Nested layouts are
    // emptied first, since deleting a layout does not delete the widgets it arranges. For a spacer
    // or a nested layout widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->layout())
            clear(item->layout());
        delete item->widget();
        delete item;
    }
}

QWidget* promiseLine(const PaymentPromise& p) {
    auto* line = new QWidget;
    line->setObjectName(u"promise-"_s + p.id);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(
        sectionHeading(formatKES(double(p.amount)) + u" by "_s + formatDate(p.promisedDate)));
    QString detail = u"Recorded "_s + formatDate(p.madeOn) + u" by "_s + p.recordedBy;
    // Both tests are needed: the status decides whether the payment is mentioned, and keptOn must
    // hold a date before it is dereferenced.
    if (p.status == u"kept" && p.keptOn)
        detail += u" · paid "_s + formatDate(*p.keptOn);
    if (p.note)
        detail += u" · "_s + *p.note;
    text->addWidget(mutedLine(detail));
    row->addLayout(text, 1);
    const QString state = promiseState(p);
    row->addWidget(new Badge(promiseStateLabel(state), promiseVariant(state)), 0,
                   Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

} // namespace

StudentFinanceDialog::StudentFinanceDialog(AppContext& context, const QString& studentId,
                                           QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_studentId(studentId) {
    setObjectName(u"studentFinanceDialog"_s);
    setMinimumSize(680, 560);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* account = new QWidget;
    // This layout stays for the dialog's lifetime; recompute() empties and refills it.
    m_account = new QVBoxLayout(account);
    m_account->setContentsMargins(0, 0, 0, 0);
    m_account->setSpacing(12);
    column->addWidget(account);

    column->addWidget(sectionHeading(u"Payment history — running balance"_s));
    m_statement = new RecordTableModel(this);
    QStackedWidget* statement = tableOrEmpty(
        m_statement, u"statementTable"_s, u"Payment history — running balance"_s,
        QIcon::fromTheme(u"view-financial-list"_s), u"No billing history."_s, {}, true);
    // recompute() finds the stack by this name, so the two must change together. The same goes for
    // "studentPromises" below.
    statement->setObjectName(u"statement"_s);
    column->addWidget(statement);

    // Left without a layout here; recompute() installs a new one each time it runs.
    auto* promises = new QWidget;
    promises->setObjectName(u"studentPromises"_s);
    column->addWidget(promises);

    column->addWidget(sectionHeading(u"Record a promise to pay"_s));
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_amount = new QLineEdit;
    m_amount->setObjectName(u"promiseAmount"_s);
    m_amount->setAccessibleName(u"Amount (KES)"_s);
    m_amount->setPlaceholderText(u"0"_s);
    m_date = new QDateEdit;
    m_date->setObjectName(u"promiseDate"_s);
    m_date->setAccessibleName(u"Pay by"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"dd MMM yyyy"_s);
    m_date->setMinimumDate(kNoDate);
    // QDateEdit shows the special text when the date equals the minimum, so kNoDate appears as a
    // blank field. The text is a space because an empty string would switch the feature off.
    m_date->setSpecialValueText(u" "_s);
    m_date->setDate(kNoDate);
    m_note = new QPlainTextEdit;
    m_note->setObjectName(u"promiseNote"_s);
    m_note->setAccessibleName(u"Note (optional)"_s);
    m_note->setPlaceholderText(u"Who committed, and how (call, visit, letter)…"_s);
    m_note->setFixedHeight(64);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    auto* amountForm = new QFormLayout;
    amountForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
    amountForm->addRow(u"Amount (KES)"_s, m_amount);
    auto* dateForm = new QFormLayout;
    dateForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
    dateForm->addRow(u"Pay by"_s, m_date);
    fields->addLayout(amountForm, 1);
    fields->addLayout(dateForm, 1);
    column->addLayout(fields);
    form->addRow(u"Note (optional)"_s, m_note);
    column->addLayout(form);
    m_record = new QPushButton(u"Record Promise"_s);
    m_record->setObjectName(u"recordPromiseButton"_s);
    m_record->setAccessibleName(u"Record Promise"_s);
    m_record->setProperty("variant", u"primary"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_record);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_amount, &QLineEdit::textChanged, this, &StudentFinanceDialog::updateForm);
    connect(m_date, &QDateEdit::dateChanged, this, &StudentFinanceDialog::updateForm);
    connect(m_record, &QPushButton::clicked, this, &StudentFinanceDialog::recordPromise);
    // With this dialog as the receiver, Qt drops the connection when the dialog is destroyed.
    connect(&context.school, &SchoolContext::dataVersionChanged, this,
            &StudentFinanceDialog::recompute);
    recompute();
    // Sets the button's first state, as the fields were given their values before the signals were
    // connected.
    updateForm();
}

void StudentFinanceDialog::recompute() {
    const QString schoolId = m_context.school.school().id;
    const Stores& stores = m_context.stores;
    const std::optional<Student> student = studentById(stores, schoolId, m_studentId);
    std::optional<ArrearsLine> line;
    // No line for the student leaves this empty, and the parts below that depend on it are skipped
    // or show zero. Should several match, the last one counts.
    for (const ArrearsLine& l : arrearsList(stores, schoolId))
        if (l.studentId == m_studentId)
            line = l;
    // The student record comes first, then the name on the arrears line, then an empty name.
    const QString name = student ? student->name : line ? line->studentName : QString();
    const QString admissionNo = student ? student->admissionNo : QString();
    setWindowTitle(name);
    setAccessibleName(name);

    clear(m_account);
    auto* title = new QHBoxLayout;
    auto* heading = new QLabel(name);
    heading->setObjectName(u"studentFinanceTitle"_s);
    QFont large = heading->font();
    large.setPointSizeF(large.pointSizeF() + 3);
    large.setWeight(QFont::DemiBold);
    heading->setFont(large);
    auto* admission = new QLabel(u"("_s + admissionNo + u')');
    admission->setObjectName(u"studentFinanceAdmissionNo"_s);
    admission->setProperty("muted", true);
    QFont larger = admission->font();
    larger.setPointSizeF(larger.pointSizeF() + 3);
    admission->setFont(larger);
    title->setSpacing(8);
    title->addWidget(heading);
    title->addWidget(admission);
    title->addStretch(1);
    m_account->addLayout(title);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(8);
    if (student)
        badges->addWidget(new Badge(student->stream, BadgeVariant::Outline));
    // The age bucket, promise state and exam flag all come from the arrears line, so a student
    // without one gets at most the stream badge.
    if (line) {
        badges->addWidget(new Badge(line->bucket + u" days"_s, bucketVariant(line->bucket)));
        if (line->promise)
            badges->addWidget(
                new Badge(promiseStateLabel(*line->promise), promiseVariant(*line->promise)));
        if (line->examFlagged)
            badges->addWidget(new Badge(u"Exam clearance flag"_s, BadgeVariant::Destructive));
    }
    badges->addStretch(1);
    auto* owed = sectionHeading(formatKES(double(line ? line->balance : 0)) + u" outstanding"_s);
    owed->setObjectName(u"studentOutstanding"_s);
    badges->addWidget(owed);
    m_account->addLayout(badges);
    // Money received beyond the bills is the student's, kept for the next invoice.
    const qint64 credit = studentCredit(stores, schoolId, m_studentId);
    // A credit of zero adds no row at all.
    if (credit > 0) {
        auto* creditLine = new QHBoxLayout;
        creditLine->addStretch(1);
        auto* badge = new Badge(u"Credit "_s + formatKES(double(credit)), BadgeVariant::Success);
        badge->setObjectName(u"studentCredit"_s);
        creditLine->addWidget(badge);
        m_account->addLayout(creditLine);
    }

    const QList<StatementLine> lines = studentStatement(stores, schoolId, m_studentId);
    using S = StatementLine;
    // An absent amount gives a blank cell, while a present zero is still formatted as money. A
    // statement line can thus fill just one of Billed and Paid.
    const auto money = [](const std::optional<qint64>& v) {
        return v ? formatKES(double(*v)) : QString();
    };
    m_statement->setRecords<S>(
        lines,
        {
            textColumn<S>(u"Date"_s, [](const S& s) { return formatDate(s.date); }),
            textColumn<S>(u"Item"_s, [](const S& s) { return s.label; }),
            numberColumn<S>(u"Billed"_s, [money](const S& s) { return money(s.debit); }),
            numberColumn<S>(u"Paid"_s, [money](const S& s) { return money(s.credit); }),
            numberColumn<S>(u"Balance"_s, [](const S& s) { return statementBalance(s.balance); }),
        });
    showTableOrEmpty(findChild<QStackedWidget*>(u"statement"_s), !lines.isEmpty());

    auto* promisesBox = findChild<QWidget*>(u"studentPromises"_s);
    // The old layout must go first, because a widget that already has a layout does not accept
    // another. On the first run there is none, and deleting null does nothing.
    delete promisesBox->layout();
    // Deleting the layout leaves its widgets behind as children of the box. Only direct children
    // are listed: each deletes its own children, and a recursive list would then hold pointers
    // already freed.
    qDeleteAll(promisesBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* promises = new QVBoxLayout(promisesBox);
    promises->setContentsMargins(0, 0, 0, 0);
    promises->setSpacing(4);
    promises->addWidget(sectionHeading(u"Promises to pay"_s));
    const QList<PaymentPromise> own = promisesFor(stores, schoolId, m_studentId);
    if (own.isEmpty())
        promises->addWidget(mutedLine(u"No promises recorded."_s));
    for (const PaymentPromise& p : own)
        promises->addWidget(promiseLine(p));
}

void StudentFinanceDialog::updateForm() {
    // For example, 1500 with a chosen date enables the button; 1500 with the blank date, or 0 with
    // a date, does not. The note plays no part.
    m_record->setEnabled(typedAmount(m_amount->text()) > 0 && m_date->date() != kNoDate);
}

void StudentFinanceDialog::recordPromise() {
    const qint64 amount = typedAmount(m_amount->text());
    // Repeats the rule of updateForm(), so the method does not depend on the button's state.
    if (amount <= 0 || m_date->date() == kNoDate)
        return;
    // Date and note are copied before the fields are cleared. The date travels as ISO text, such
    // as 2025-03-14.
    const QString date = m_date->date().toString(Qt::ISODate);
    const QString note = m_note->toPlainText();
    const std::optional<Student> student =
        studentById(m_context.stores, m_context.school.school().id, m_studentId);
    // If the student record is gone, the title still holds the name that recompute() last set.
    const QString name = student ? student->name : windowTitle();
    // Clearing the amount and date also runs updateForm(), which disables the button before the
    // promise is sent.
    m_amount->clear();
    m_date->setDate(kNoDate);
    m_note->clear();
    // A note of nothing but blanks is sent as no note; any other is sent as typed, outer blanks
    // included.
    sendPromise(m_context, m_studentId, name, amount, date,
                note.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(note));
}

} // namespace kitabora
