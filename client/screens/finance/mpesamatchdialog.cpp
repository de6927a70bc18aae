/*
 * Lets the user divide one transaction among students and keeps the dialog in step while they do.
 * The list of allocations is the state behind it: adding, removing and typing change that list,
 * and the sections are drawn from it and the stores. rebuild draws everything on opening; adding
 * or removing a student redraws only the allocation rows and search results. Typing an amount
 * updates just its badge and the footer, so the field in use is not replaced. updateFooter decides
 * whether the match button is enabled, and submit hands the list to sendMpesaMatch.
 */
#include "client/screens/finance/mpesamatchdialog.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/finance/financewidgets.h"
#include "client/screens/finance/mpesachanges.h"
#include "client/screens/finance/mpesawidgets.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/badge.h"
#include "core/finance/mpesamatch.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Empties a layout for redrawing, nested layouts included. takeAt gives up ownership of the item,
// so each one is deleted here. For a nested layout the item is the layout itself, which is why it
// is emptied first and then deleted by the same line.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the dialog at once (a widget may be running the click
            // that rebuilds it), gone once the event loop gets to it.
            w->hide();
            // Detaching also takes the widget out of the dialog's object tree, so a new row can
            // use the same object name without a lookup finding the old one.
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

// Returns a copy, so what the dialog reads stays valid if the stores' list changes afterwards. It
// is empty when the id is unknown or belongs to another school.
std::optional<MpesaTransaction> transactionOf(const Stores& stores, const QString& schoolId,
                                              const QString& id) {
    for (const MpesaTransaction& t : stores.mpesa.transactions)
        if (t.schoolId == schoolId && t.id == id)
            return t;
    return std::nullopt;
}

QString outstandingText(qint64 outstanding) {
    return formatKES(double(outstanding)) + u" outstanding"_s;
}

// A label of one line, for names and figures laid out side by side.
QLabel* oneLine(QLabel* label) {
    label->setWordWrap(false);
    return label;
}

// Removes spaces and nothing else, so letters and a leading plus remain. Applied to both the query
// and the stored phone, it finds a number however either one is spaced.
QString digitsOnly(QString text) {
    text.remove(u' ');
    return text;
}

} // namespace

MpesaMatchDialog::MpesaMatchDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context) {
    setObjectName(u"mpesaMatchDialog"_s);
    setMinimumWidth(640);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);

    // The sections are empty layouts held in fields, which the rebuild functions clear and refill.
    // The allocation heading, search field and footer are made once and live as long as the
    // dialog, so the cursor and typed query survive a redraw.
    m_details = new QVBoxLayout;
    column->addLayout(m_details);
    m_suggestions = new QVBoxLayout;
    m_suggestions->setSpacing(8);
    column->addLayout(m_suggestions);
    m_allocateHeading = sectionHeading({});
    column->addWidget(m_allocateHeading);
    m_blocks = new QVBoxLayout;
    m_blocks->setSpacing(8);
    column->addLayout(m_blocks);
    m_search = new QLineEdit;
    m_search->setObjectName(u"mpesaStudentSearch"_s);
    m_search->setAccessibleName(u"Add student"_s);
    m_search->setPlaceholderText(
        u"Add student — search name, admission number or guardian phone…"_s);
    m_search->setClearButtonEnabled(true);
    // Clearing a filled field from code sends textChanged too, so openFor and addStudent also
    // reach the results through this connection.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildResults(); });
    column->addWidget(m_search);
    m_results = new QVBoxLayout;
    m_results->setSpacing(4);
    column->addLayout(m_results);
    column->addStretch(1);

    auto* footerRow = new QHBoxLayout;
    m_footer = new QLabel;
    m_footer->setObjectName(u"mpesaAllocationFooter"_s);
    footerRow->addWidget(m_footer, 1);
    auto* cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"mpesaMatchCancel"_s);
    cancel->setAccessibleName(u"Cancel"_s);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_match = new QPushButton(u"Match && Receipt"_s); // "&&" shows one ampersand
    m_match->setObjectName(u"mpesaMatchSubmit"_s);
    m_match->setAccessibleName(u"Match & Receipt"_s);
    m_match->setProperty("variant", u"primary"_s);
    connect(m_match, &QPushButton::clicked, this, [this] { submit(); });
    footerRow->addWidget(cancel);
    footerRow->addWidget(m_match);
    outer->addLayout(footerRow);
}

void MpesaMatchDialog::openFor(const QString& transactionId) {
    // Shares typed for one transaction make no sense against the amount of another, so they go
    // when the id differs. submit empties the stored id, so a transaction opened after a match
    // starts afresh.
    if (transactionId != m_transactionId) {
        m_transactionId = transactionId;
        m_allocations.clear();
        m_search->clear();
    }
    rebuild();
    open();
}

// Null when the student has no allocation row. The pointer is good only until the next
// rebuildAllocations, which replaces the fields.
QLineEdit* MpesaMatchDialog::amountField(const QString& studentId) const {
    for (const auto& [id, field] : m_amountFields)
        if (id == studentId)
            return field;
    return nullptr;
}

void MpesaMatchDialog::rebuild() {
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    const std::optional<MpesaTransaction> t = transactionOf(stores, schoolId, m_transactionId);
    clearLayout(m_details);
    clearLayout(m_suggestions);
    if (!t)
        return;
    setWindowTitle(u"Match "_s + t->transactionId);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    auto* payer = new QWidget;
    auto* payerColumn = new QVBoxLayout(payer);
    payerColumn->setContentsMargins(0, 0, 0, 0);
    payerColumn->addWidget(oneLine(plainValue(t->payerName)));
    payerColumn->addWidget(mutedLine(t->phone));
    grid->addWidget(labelledValue(u"Payer"_s, payer, u"mpesaDialogPayer"_s), 0, 0);
    auto* amount = new QWidget;
    auto* amountColumn = new QVBoxLayout(amount);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->addWidget(plainValue(formatKES(double(t->amount))));
    auto* when = new QHBoxLayout;
    when->addWidget(mutedLine(t->timestamp + u" · "_s));
    when->addWidget(ageBadge(transactionAge(*t)));
    when->addStretch(1);
    amountColumn->addLayout(when);
    grid->addWidget(labelledValue(u"Amount"_s, amount, u"mpesaDialogAmount"_s), 0, 1);
    QLabel* account = plainValue(t->accountNumber.isEmpty() ? u"— none —"_s : t->accountNumber);
    account->setProperty("monospace", true);
    account->setFont(QFont(u"monospace"_s));
    grid->addWidget(labelledValue(u"Account number entered"_s, account, u"mpesaDialogAccount"_s), 0,
                    2);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    m_details->addLayout(grid);

    // These pointers belong to buttons that clearLayout has just sent for deletion, so the list is
    // emptied before new ones are added and before rebuildAllocations walks it.
    m_useButtons.clear();
    const QList<MatchCandidate> candidates = matchCandidates(stores, schoolId, t->id, 3);
    if (!candidates.isEmpty())
        m_suggestions->addWidget(sectionHeading(u"Suggested matches"_s));
    for (const MatchCandidate& c : candidates) {
        auto* row = new QFrame;
        row->setObjectName(u"mpesaSuggestion-"_s + c.studentId);
        row->setFrameShape(QFrame::StyledPanel);
        auto* line = new QHBoxLayout(row);
        auto* text = new QVBoxLayout;
        auto* name = new QHBoxLayout;
        name->addWidget(oneLine(plainValue(c.studentName)));
        name->addWidget(oneLine(mutedLine(c.admissionNo + u" · "_s + c.stream + u" · "_s +
                                          outstandingText(c.outstanding))));
        name->addStretch(1);
        text->addLayout(name);
        QLabel* reasons = mutedLine(c.reasons.join(u" · "_s));
        reasons->setWordWrap(true);
        text->addWidget(reasons);
        line->addLayout(text, 1);
        line->addWidget(confidenceBadge(c.confidence));
        auto* use = new QPushButton(u"Use"_s);
        use->setObjectName(u"mpesaUse-"_s + c.studentId);
        use->setAccessibleName(u"Use "_s + c.studentName);
        use->setProperty("variant", u"outline"_s);
        const QString studentId = c.studentId;
        connect(use, &QPushButton::clicked, this, [this, studentId] { addStudent(studentId); });
        line->addWidget(use);
        m_useButtons.append({c.studentId, use});
        m_suggestions->addWidget(row);
    }
    m_allocateHeading->setText(u"Allocate "_s + formatKES(double(t->amount)) +
                               u" — add a second student for a split payment"_s);
    // Comes after the suggestions are drawn, because it also enables or disables their Use
    // buttons.
    rebuildAllocations();
    rebuildResults();
}

// Proposes what is left of the transaction, but no more than the student owes. For 10,000 with
// 4,000 allocated and 7,500 owed it gives min(6,000, 7,500) = 6,000; with 2,500 owed it gives
// 2,500 and leaves 3,500 for another student.
void MpesaMatchDialog::addStudent(const QString& studentId) {
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    const std::optional<MpesaTransaction> t = transactionOf(stores, schoolId, m_transactionId);
    const std::optional<Student> s = studentById(stores, schoolId, studentId);
    if (!t || !s)
        return;
    // One share per student: the rows, amount fields and handlers are all found by student id,
    // which a second share would make ambiguous.
    for (const Allocation& a : m_allocations)
        if (a.studentId == studentId)
            return;
    bool allNumbers = true;
    const qint64 left = t->amount - allocated(&allNumbers);
    const qint64 outstanding = studentOutstanding(stores, schoolId, studentId);
    qint64 amount = std::max<qint64>(0, std::min(left, outstanding));
    // A student who owes nothing is offered the whole remainder, which the row then marks as an
    // overpayment. When nothing is left the share starts at 0, and that zero keeps matching
    // disabled until the amounts are edited.
    if (amount == 0)
        amount = left;
    m_allocations.append({s->id, s->name, s->admissionNo, outstanding, QString::number(amount)});
    m_search->clear();
    rebuildAllocations();
    rebuildResults();
}

// Redraws one row per share and fills each field from the stored text, not from a parsed number,
// so even a half-typed amount survives when another student is added or removed.
void MpesaMatchDialog::rebuildAllocations() {
    clearLayout(m_blocks);
    m_amountFields.clear();
    for (qsizetype i = 0; i < m_allocations.size(); ++i) {
        const Allocation& a = m_allocations.at(i);
        auto* block = new QFrame;
        block->setObjectName(u"mpesaAllocation-"_s + a.studentId);
        block->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(block);
        auto* top = new QHBoxLayout;
        top->addWidget(oneLine(plainValue(a.name)));
        top->addWidget(
            oneLine(mutedLine(a.admissionNo + u" · "_s + outstandingText(a.outstanding))));
        top->addStretch(1);
        auto* remove = new QPushButton(QIcon::fromTheme(u"edit-delete"_s), {});
        remove->setObjectName(u"mpesaRemove-"_s + a.studentId);
        remove->setAccessibleName(u"Remove "_s + a.name);
        remove->setToolTip(u"Remove "_s + a.name);
        remove->setFlat(true);
        // The handlers find the share by student id, since an index would be wrong once an earlier
        // row is removed and a reference would not survive a change to the list.
        const QString studentId = a.studentId;
        connect(remove, &QPushButton::clicked, this, [this, studentId] {
            m_allocations.removeIf([&](const Allocation& x) { return x.studentId == studentId; });
            rebuildAllocations();
            rebuildResults();
        });
        top->addWidget(remove);
        column->addLayout(top);
        auto* fieldRow = new QHBoxLayout;
        auto* caption = new QLabel(u"Amount (KES)"_s);
        auto* field = new QLineEdit(a.amountText);
        field->setObjectName(u"mpesaAmount-"_s + a.studentId);
        field->setAccessibleName(u"Amount (KES)"_s);
        caption->setBuddy(field);
        fieldRow->addWidget(caption);
        fieldRow->addWidget(field, 1);
        auto* over = new Badge({}, BadgeVariant::Outline);
        over->setObjectName(u"mpesaOverpays-"_s + a.studentId);
        fieldRow->addWidget(over);
        column->addLayout(fieldRow);
        // Shows the badge only for a number above the balance: 5,000 typed against 3,200
        // outstanding is reported as 1,800 over. Text that does not parse hides it. The balance is
        // captured by value, as the loop's reference is gone by the time the user types.
        const auto showOver = [over, outstanding = a.outstanding](const QString& text) {
            bool ok = false;
            const qint64 amount = text.trimmed().toLongLong(&ok);
            over->setVisible(ok && amount > outstanding);
            if (ok && amount > outstanding)
                over->setText(u"Overpays by "_s + formatKES(double(amount - outstanding)) +
                              u" — kept as credit"_s);
        };
        // Called once by hand, because the field got its first text before textChanged was
        // connected.
        showOver(a.amountText);
        connect(field, &QLineEdit::textChanged, this,
                [this, studentId, showOver](const QString& text) {
                    for (Allocation& x : m_allocations)
                        if (x.studentId == studentId)
                            x.amountText = text;
                    showOver(text);
                    updateFooter();
                });
        m_amountFields.append({a.studentId, field});
        m_blocks->addWidget(block);
    }
    // A suggested student's button is off while their share exists and comes back on when it is
    // removed.
    for (const auto& [id, use] : m_useButtons) {
        bool taken = false;
        for (const Allocation& a : m_allocations)
            taken = taken || a.studentId == id;
        use->setEnabled(!taken);
    }
    updateFooter();
}

void MpesaMatchDialog::rebuildResults() {
    clearLayout(m_results);
    const QString query = m_search->text().trimmed().toLower();
    if (query.size() < 2)
        return;
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    // A query of "0712 34" becomes "071234" and so finds a phone stored as "0712 345 678". Names
    // and admission numbers are compared with the spaces kept.
    const QString queryDigits = digitsOnly(query);
    int shown = 0;
    for (const Student& s : studentsOf(stores, schoolId)) {
        if (shown >= 6)
            break;
        bool taken = false;
        for (const Allocation& a : m_allocations)
            taken = taken || a.studentId == s.id;
        if (taken)
            continue;
        bool found = s.name.toLower().contains(query) || s.admissionNo.toLower().contains(query);
        for (const Guardian& g : s.guardians)
            found = found || (!queryDigits.isEmpty() && digitsOnly(g.phone).contains(queryDigits));
        if (!found)
            continue;
        // Asked only of students who pass the text tests, so the balance is not worked out for the
        // whole school on each keystroke. Students with nothing to pay are skipped before the
        // count goes up, so they use none of the six places.
        const qint64 outstanding = studentOutstanding(stores, schoolId, s.id);
        if (outstanding <= 0)
            continue;
        auto* pick = new QPushButton(s.name + u"   "_s + s.admissionNo + u" · "_s +
                                     outstandingText(outstanding));
        pick->setObjectName(u"mpesaResult-"_s + s.id);
        pick->setAccessibleName(s.name);
        pick->setFlat(true);
        pick->setStyleSheet(u"text-align: left;"_s);
        const QString studentId = s.id;
        connect(pick, &QPushButton::clicked, this, [this, studentId] { addStudent(studentId); });
        m_results->addWidget(pick);
        ++shown;
    }
}

// Sums the shares that are whole numbers above zero. Other text, such as "12.5" or an empty field,
// adds nothing and turns the flag off. The flag is needed beside the total: 3,000 and an empty
// field do add up to a 3,000 transaction. With no shares the total is 0 and the flag stays on.
qint64 MpesaMatchDialog::allocated(bool* allNumbers) const {
    qint64 total = 0;
    *allNumbers = true;
    for (const Allocation& a : m_allocations) {
        bool ok = false;
        const qint64 amount = a.amountText.trimmed().toLongLong(&ok);
        if (!ok || amount <= 0)
            *allNumbers = false;
        else
            total += amount;
    }
    return total;
}

void MpesaMatchDialog::updateFooter() {
    const std::optional<MpesaTransaction> t =
        transactionOf(m_context.stores, m_context.school.school().id, m_transactionId);
    // A transaction that cannot be found counts as 0, which an empty list of shares would equal,
    // so the button test below checks for both cases itself.
    const qint64 amount = t ? t->amount : 0;
    bool allNumbers = true;
    const qint64 total = allocated(&allNumbers);
    if (total == amount) {
        m_footer->setText(u"Fully allocated."_s);
        m_footer->setStyleSheet({});
    } else if (total < amount) {
        m_footer->setText(formatKES(double(amount - total)) + u" left to allocate"_s);
        m_footer->setStyleSheet({});
    } else {
        m_footer->setText(u"Over-allocated by "_s + formatKES(double(total - amount)));
        m_footer->setStyleSheet(u"color: "_s + themeColour(this, u"destructive"_s).name() + u';');
    }
    // The total has to match exactly: for 10,000, shares of 6,000 and 4,000 pass, while 6,000 and
    // 3,999 leave 1 to allocate and keep the button off.
    m_match->setEnabled(t && !m_allocations.isEmpty() && allNumbers && total == amount);
}

// Parses the amounts without checking them again, as the button that leads here is enabled only
// when updateFooter found each one valid. On a refusal the dialog stays open with its shares, so
// they can be corrected.
void MpesaMatchDialog::submit() {
    QList<AllocationRequest> requests;
    for (const Allocation& a : m_allocations)
        requests.append({a.studentId, a.amountText.trimmed().toLongLong()});
    if (!sendMpesaMatch(m_context, m_transactionId, requests)) {
        m_context.toasts.error(u"Could not match transaction"_s,
                               u"Check that the allocations add up to the transaction amount."_s);
        return;
    }
    // Cleared before closing, so that opening the dialog again does not bring back shares that
    // were already sent.
    m_allocations.clear();
    m_transactionId.clear();
    accept();
}

} // namespace kitabora
