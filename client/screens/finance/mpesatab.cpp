/*
 * Shows the school's paybill transactions as a searchable queue of unmatched ones and as a full
 * feed, under four summary figures. recompute redraws all of it from the stores and ends with
 * recomputeQueue, which typing in the search runs by itself. The table models hold the text, while
 * suggestion badges and Match buttons are widgets laid over the queue's cells and made anew on
 * each redraw. Changes leave through the match dialog, sendAutoMatch and sendStatementImport; a
 * statement file is read and parsed here before its rows are handed over.
 */
#include "client/screens/finance/mpesatab.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/finance/financewidgets.h"
#include "client/screens/finance/mpesachanges.h"
#include "client/screens/finance/mpesamatchdialog.h"
#include "client/screens/finance/mpesawidgets.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/finance/mpesamatch.h"
#include "core/finance/paybillfeed.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A row of the match queue: the transaction and its best suggestion.
struct QueueRow {
    MpesaTransaction transaction;
    // Empty when no student is suggested. Kept with the row so that the search, the model's text
    // and the cell widgets all use one lookup and cannot disagree.
    std::optional<MatchCandidate> best;
};

QString capitalised(const QString& word) {
    return word.left(1).toUpper() + word.mid(1);
}

// Gives one line per share, so a split between two students fills two lines; a transaction without
// a match gives an empty text.
QString matchedToText(const MpesaTransaction& t) {
    QStringList lines;
    for (const MpesaAllocation& a : t.matchedTo.value_or(QList<MpesaAllocation>()))
        lines.append(a.studentName + u" — "_s + formatKES(double(a.amount)) + u" · "_s +
                     a.receiptNos.join(u", "_s));
    return lines.join(u'\n');
}

QTableView* twoLineTable(RecordTableModel* model, const QString& objectName,
                         const QString& accessibleName) {
    auto* table = new QTableView;
    setUpRecordTable(table, model, objectName, accessibleName, true);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    table->setItemDelegate(new TwoLineDelegate(table));
    table->verticalHeader()->setDefaultSectionSize(kTwoLineRowHeight);
    return table;
}

} // namespace

// Creates the widgets without figures or rows; those come with the first recompute.
MpesaTab::MpesaTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"mpesaTab"_s);
    QVBoxLayout* column = scrollingTabColumn(this, u"mpesaScroll"_s);
    column->setSpacing(16);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(16);
    m_unmatched = new StatCard(u"Unmatched"_s, {}, QIcon::fromTheme(u"view-refresh"_s));
    m_unmatched->setObjectName(u"statUnmatched"_s);
    m_oldest = new StatCard(u"Oldest Unmatched"_s, {}, QIcon::fromTheme(u"chronometer"_s), {},
                            u"Days in the queue"_s);
    m_oldest->setObjectName(u"statOldestUnmatched"_s);
    m_matched = new StatCard(u"Matched"_s, {}, QIcon::fromTheme(u"dialog-ok-apply"_s), {},
                             u"This term's feed"_s);
    m_matched->setObjectName(u"statMatched"_s);
    m_feedItems = new StatCard(u"Feed Items"_s, {}, QIcon::fromTheme(u"view-list-details"_s), {},
                               u"Paybill transactions"_s);
    m_feedItems->setObjectName(u"statFeedItems"_s);
    for (StatCard* card : {m_unmatched, m_oldest, m_matched, m_feedItems})
        stats->addWidget(card, 1);
    column->addLayout(stats);

    auto* queue = new Card(u"Match Queue"_s);
    queue->setObjectName(u"matchQueueCard"_s);
    m_search = new QLineEdit;
    m_search->setObjectName(u"mpesaSearch"_s);
    m_search->setAccessibleName(u"Search the match queue"_s);
    m_search->setPlaceholderText(u"Search name, phone or admission no…"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(180);
    // The search applies to the queue alone, so the figures and the feed need no redraw here.
    connect(m_search, &QLineEdit::textChanged, this, [this] { recomputeQueue(); });
    queue->addHeaderWidget(m_search);
    m_import = new QPushButton(QIcon::fromTheme(u"document-import"_s), u"Import statement (CSV)"_s);
    m_import->setObjectName(u"mpesaImportButton"_s);
    m_import->setAccessibleName(u"Import statement (CSV)"_s);
    m_import->setProperty("variant", u"outline"_s);
    connect(m_import, &QPushButton::clicked, this, [this] { chooseStatement(); });
    queue->addHeaderWidget(m_import);
    m_autoMatch = new QPushButton(QIcon::fromTheme(u"run-build"_s), u"Run Auto-Match"_s);
    m_autoMatch->setObjectName(u"mpesaAutoMatchButton"_s);
    m_autoMatch->setAccessibleName(u"Run Auto-Match"_s);
    m_autoMatch->setProperty("variant", u"primary"_s);
    connect(m_autoMatch, &QPushButton::clicked, this, [this] { sendAutoMatch(m_context); });
    queue->addHeaderWidget(m_autoMatch);
    m_queueModel = new RecordTableModel(this);
    m_queue = twoLineTable(m_queueModel, u"mpesaQueueTable"_s, u"Match Queue"_s);
    // Page 0 is the table and page 1 the empty state. recomputeQueue picks the page by number, so
    // the two must be added in this order.
    m_queueStack = new QStackedWidget;
    m_queueStack->setObjectName(u"mpesaQueueStack"_s);
    m_queueStack->addWidget(m_queue);
    m_queueEmpty = new EmptyState(QIcon::fromTheme(u"dialog-ok-apply"_s), u"Queue clear"_s,
                                  u"Every paybill transaction is reconciled."_s);
    m_queueStack->addWidget(m_queueEmpty);
    queue->body()->addWidget(m_queueStack);
    column->addWidget(queue);

    auto* feed = new Card(u"Paybill Feed"_s);
    feed->setObjectName(u"paybillFeedCard"_s);
    m_feedModel = new RecordTableModel(this);
    m_feed = twoLineTable(m_feedModel, u"mpesaFeedTable"_s, u"Paybill Feed"_s);
    feed->body()->addWidget(m_feed);
    column->addWidget(feed);

    QLabel* note = mutedLine(
        u"The paybill feed is what the school service has received: the operator's payment "
        u"confirmations as they arrive and any statement imported here. Matching a transaction "
        u"creates receipts through the same cascade as Record Payment, so invoices, fee balances "
        u"and promise tracking stay in step."_s);
    note->setObjectName(u"mpesaNote"_s);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);
}

// Made on first use and then kept, which is what lets the dialog remember shares left by Cancel.
// The tab is its parent and deletes it.
MpesaMatchDialog* MpesaTab::matchDialog() {
    if (!m_dialog)
        m_dialog = new MpesaMatchDialog(m_context, this);
    return m_dialog;
}

void MpesaTab::recompute() {
    const QString schoolId = m_context.school.school().id;
    const QList<MpesaTransaction> all = transactionsFor(m_context.stores, schoolId);
    qint64 unallocated = 0;
    int unmatched = 0;
    int oldest = 0;
    // One pass gathers the three figures on unmatched transactions: amounts of 2,000 and 500 with
    // ages 3 and 9 give 2 unmatched, 2,500 unallocated and an oldest of 9.
    for (const MpesaTransaction& t : all)
        if (t.status == u"unmatched") {
            ++unmatched;
            unallocated += t.amount;
            oldest = std::max(oldest, transactionAge(t));
        }
    m_unmatched->setValue(QString::number(unmatched));
    m_unmatched->setSub(formatKESCompact(double(unallocated)) + u" unallocated"_s);
    // Passed on even when it is empty, as the same card is updated each time and may still carry
    // the colour of an earlier run.
    std::optional<QColor> alert;
    if (unmatched > 0)
        alert = themeColour(this, u"destructive"_s);
    m_unmatched->setIconColour(alert);
    // An oldest of 0 means that the queue is empty or that its transactions all have an age of 0;
    // both show a dash.
    m_oldest->setValue(oldest == 0 ? u"—"_s : QString::number(oldest) + u'd');
    // Whatever is not "unmatched" counts as matched here, so a transaction with some further
    // status would be included in this figure.
    m_matched->setValue(QString::number(all.size() - unmatched));
    m_feedItems->setValue(QString::number(all.size()));

    using T = MpesaTransaction;
    m_feedModel->setRecords<T>(
        all,
        {
            textColumn<T>(u"Code"_s, [](const T& t) { return t.transactionId; }),
            textColumn<T>(u"Payer"_s,
                          [](const T& t) -> QString { return t.payerName + u'\n' + t.phone; }),
            numberColumn<T>(u"Amount"_s, [](const T& t) { return formatKES(double(t.amount)); }),
            textColumn<T>(u"Account"_s,
                          [](const T& t) -> QString {
                              return t.accountNumber.isEmpty() ? u"—"_s : t.accountNumber;
                          }),
            textColumn<T>(u"Received"_s, [](const T& t) { return t.timestamp; }),
            badgeColumn<T>(
                u"Status"_s, [](const T& t) { return capitalised(t.status); },
                [](const T& t) {
                    return t.status == u"matched" ? BadgeVariant::Neutral
                                                  : BadgeVariant::Destructive;
                }),
            textColumn<T>(u"Matched To"_s, [](const T& t) { return matchedToText(t); }),
        });
    fitColumns(m_feed);
    recomputeQueue();
}

// The order of steps matters: the rows are filtered, the model takes them, and only then are
// widgets laid over the cells, which have to exist by that time.
void MpesaTab::recomputeQueue() {
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    const QList<MpesaTransaction> unmatched = unmatchedFor(stores, schoolId);
    const QString query = m_search->text().trimmed().toLower();
    // The phone test drops the spaces from both sides, so "0712 345" is found in any spacing,
    // while names keep theirs. The query is already trimmed, so if it is not empty this copy is
    // not empty either; an empty one would be contained in each phone and let all rows pass.
    QString queryDigits = query;
    queryDigits.remove(u' ');
    QList<QueueRow> rows;
    for (const MpesaTransaction& t : unmatched) {
        // Looked up before the filter because the search covers the suggested student's name too,
        // so a transaction can be found by the student and not just by the payer.
        QueueRow row{t, bestCandidate(stores, schoolId, t.id)};
        if (!query.isEmpty()) {
            QString phone = t.phone;
            phone.remove(u' ');
            const bool passes = t.payerName.toLower().contains(query) ||
                                t.accountNumber.toLower().contains(query) ||
                                t.transactionId.toLower().contains(query) ||
                                phone.contains(queryDigits) ||
                                (row.best && row.best->studentName.toLower().contains(query));
            if (!passes)
                continue;
        }
        rows.append(row);
    }
    using R = QueueRow;
    m_queueModel->setRecords<R>(
        rows,
        {
            textColumn<R>(u"Code"_s, [](const R& r) { return r.transaction.transactionId; }),
            textColumn<R>(u"Payer"_s,
                          [](const R& r) -> QString {
                              return r.transaction.payerName + u'\n' + r.transaction.phone;
                          }),
            numberColumn<R>(u"Amount"_s,
                            [](const R& r) { return formatKES(double(r.transaction.amount)); }),
            textColumn<R>(u"Account"_s,
                          [](const R& r) -> QString {
                              return r.transaction.accountNumber.isEmpty()
                                         ? u"— none —"_s
                                         : r.transaction.accountNumber;
                          }),
            badgeColumn<R>(
                u"Age"_s, [](const R& r) { return ageText(transactionAge(r.transaction)); },
                [](const R& r) { return ageVariant(transactionAge(r.transaction)); }),
            // Drawn by the widget placed over it; as a badge column it keeps
            // the width of badge and name when the window is narrow.
            badgeColumn<R>(
                u"Suggestion"_s,
                [](const R& r) -> QString {
                    return r.best
                               ? confidenceLabel(r.best->confidence) + u"  "_s + r.best->studentName
                               : u"No suggestion"_s;
                },
                [](const R&) { return BadgeVariant::Outline; }),
            textColumn<R>(QString(), [](const R&) { return u"Match"_s; }),
        });
    // Positions in the column list above, counted from 0: Code, Payer, Amount, Account, Age,
    // Suggestion, then the untitled one. A column added or moved there means changing these two,
    // or the widgets would cover the wrong cells.
    const int suggestion = 5;
    const int action = 6;
    // Relies on the model keeping the order of rows, as the widgets for row i are built from
    // rows.at(i).
    for (int i = 0; i < rows.size(); ++i) {
        const QueueRow& r = rows.at(i);
        if (r.best) {
            // The badge keeps its size; a long name takes a second line in a narrow column.
            Badge* badge = confidenceBadge(r.best->confidence);
            badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            auto* name = new ElidedLabel(r.best->studentName);
            // With this policy the layout may make the label narrower than its text, so a long
            // name does not force the cell wider.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto* cell = cellWidget({badge, name});
            // The name takes what the badge leaves.
            static_cast<QHBoxLayout*>(cell->layout())->setStretchFactor(name, 100);
            placeInCell(m_queue, i, suggestion, cell);
        } else {
            placeInCell(m_queue, i, suggestion, cellWidget({mutedLine(u"No suggestion"_s)}));
        }
        auto* match = smallButton(u"Match"_s, u"mpesaMatch-"_s + r.transaction.transactionId,
                                  u"Match "_s + r.transaction.transactionId);
        // Copied for the handler, because rows ends with this function. The dialog looks the
        // transaction up again by this id when it opens.
        const QString id = r.transaction.id;
        connect(match, &QPushButton::clicked, this, [this, id] { matchDialog()->openFor(id); });
        placeInCell(m_queue, i, action, cellWidget({match}));
    }
    // The table can be empty for two reasons, told apart by the list from before the filter:
    // nothing is unmatched, or nothing passes the search.
    if (unmatched.isEmpty())
        m_queueEmpty->setTexts(u"Queue clear"_s, u"Every paybill transaction is reconciled."_s);
    else
        m_queueEmpty->setTexts(u"No transactions match the search"_s,
                               u"Try a different name, phone number or account."_s);
    m_queueStack->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    if (!rows.isEmpty())
        fitColumns(m_queue);
}

void MpesaTab::chooseStatement() {
    const QString path = QFileDialog::getOpenFileName(
        this, u"Import statement (CSV)"_s,
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        u"Statements (*.csv);;All files (*)"_s);
    // The path is empty when the file dialog was cancelled.
    if (!path.isEmpty())
        importStatement(path);
}

// Works in three stages: read the file, parse it with a progress bar, send what was read. Once the
// progress dialog exists, each way out has to delete it, as it no longer closes by itself.
void MpesaTab::importStatement(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_context.toasts.error(u"Could not import the statement"_s,
                               u"Cannot read "_s + path + u": "_s + file.errorString());
        return;
    }
    // Bytes that are not valid UTF-8 become replacement characters here and raise no error.
    const QString text = QString::fromUtf8(file.readAll());
    auto* progress = new QProgressDialog(u"Reading the statement…"_s, {}, 0, 1, this);
    progress->setObjectName(u"mpesaImportProgress"_s);
    progress->setWindowTitle(u"Import statement (CSV)"_s);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setCancelButton(nullptr);
    // By default the dialog resets and hides when its value reaches the maximum, which would
    // happen as parsing ends. It has to stay up for the sending stage, so both habits are switched
    // off.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    const StatementReading reading = readStatementCsv(text, [progress](int done, int total) {
        // At least 1, because a range from 0 to 0 would turn the bar into a busy indicator.
        progress->setMaximum(std::max(1, total));
        // For a modal progress dialog this also lets Qt process events, which keeps the bar
        // painted while parsing runs on the same thread.
        progress->setValue(done);
    });
    if (!reading.error.isEmpty()) {
        progress->deleteLater();
        m_context.toasts.error(u"Could not import the statement"_s, reading.error);
        return;
    }
    // Rows that failed do not stop the others from being imported. The toast lists three at most:
    // five problems give three lines and then "…and 2 more."
    if (!reading.problems.isEmpty()) {
        QStringList shown = reading.problems.mid(0, 3);
        if (reading.problems.size() > 3)
            shown.append(u"…and "_s + QString::number(reading.problems.size() - 3) + u" more."_s);
        m_context.toasts.warning(QString::number(reading.problems.size()) + u" row"_s +
                                     (reading.problems.size() == 1 ? u""_s : u"s"_s) +
                                     u" could not be read and were left out"_s,
                                 shown.join(u'\n'));
    }
    // Also reached when the only payment rows were among those left out above, in which case both
    // toasts appear.
    if (reading.transactions.isEmpty()) {
        progress->deleteLater();
        m_context.toasts.information(u"Nothing to import"_s,
                                     u"The statement holds no payments received."_s);
        return;
    }
    progress->setLabelText(u"Importing "_s + QString::number(reading.transactions.size()) +
                           u" transactions…"_s);
    // Switches to the busy indicator, since sendStatementImport reports only the end and no steps
    // in between.
    progress->setRange(0, 0);
    // The answer may come after the tab, and with it the dialog it owns, has been destroyed. The
    // QPointer is null by then and the callback does nothing.
    QPointer<QProgressDialog> shown = progress;
    sendStatementImport(m_context, reading.transactions, [shown] {
        if (shown)
            shown->deleteLater();
    });
}

} // namespace kitabora
