/*
 * Turns the school's outstanding fees into a working list that can be filtered and ticked for
 * reminders. recompute reads the stores into m_lines, and applyFilters copies the lines that pass
 * the filters into m_visible, which the table shows row for row. Ticks live in m_selected by
 * student id, apart from both lists, so they outlast a filter change, yet only ticked lines that
 * are also visible are counted and sent. Anything that changes the ticks or the visible lines must
 * end in showSelection, which keeps the header box and the reminder bar in step. Rows open a
 * statement dialog, and promises to pay are listed below, broken ones first.
 */
#include "client/screens/finance/arrearstab.h"

#include "client/frame/appcontext.h"
#include "client/screens/communication/feereminders.h"
#include "client/screens/finance/financewidgets.h"
#include "client/screens/finance/studentfinancedialog.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "client/widgets/theme.h"
#include "core/finance/ledger.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/util/format.h"
#include "core/util/wire.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Sort key for fillPromises: broken promises come first, open ones next, and any other state last.
int stateRank(const QString& state) {
    if (state == u"broken")
        return 0;
    return state == u"open" ? 1 : 2;
}

// biggest is the largest class total and sets the scale of the bar. The block is returned without
// a parent; adding it to a layout that belongs to a widget gives it one.
QWidget* classRow(const ClassArrears& row, qint64 biggest) {
    auto* block = new QWidget;
    block->setObjectName(u"classArrears-"_s + row.className);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(row.className + u" · "_s + QString::number(row.students) +
                               (row.students == 1 ? u" student"_s : u" students"_s)),
                    1);
    line->addWidget(new QLabel(formatKES(double(row.total))), 0, Qt::AlignRight);
    column->addLayout(line);
    auto* bar = new QProgressBar;
    bar->setAccessibleName(row.className + u" arrears"_s);
    bar->setRange(0, 1000);
    // With a biggest total of 80,000, a class owing 20,000 gets 250 of 1000, a quarter of the bar.
    // Dividing as doubles matters, since whole-number division would give 0 for every class but
    // the biggest. The floor of 1 prevents a division by zero when no total is above zero.
    bar->setValue(int(double(row.total) / double(std::max<qint64>(1, biggest)) * 1000.0));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    column->addWidget(bar);
    return block;
}

} // namespace

// Builds the widgets and wires them, but leaves the figures, the class and stream choices and the
// rows empty until recompute runs. The filter signals are connected last, so filling the age box
// here does not run applyFilters before the table and the note exist.
ArrearsTab::ArrearsTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"arrearsTab"_s);
    QVBoxLayout* column = scrollingTabColumn(this, u"arrearsScroll"_s);
    column->setSpacing(16);

    auto* stats = new QWidget;
    stats->setObjectName(u"arrearsStats"_s);
    m_stats = new QHBoxLayout(stats);
    m_stats->setContentsMargins(0, 0, 0, 0);
    m_stats->setSpacing(16);
    column->addWidget(stats);

    auto* classes = new Card(u"Arrears by Class"_s);
    classes->setObjectName(u"arrearsByClassCard"_s);
    auto* classRows = new QWidget;
    m_classRows = new QVBoxLayout(classRows);
    m_classRows->setContentsMargins(0, 0, 0, 0);
    m_classRows->setSpacing(10);
    classes->body()->addWidget(classRows);
    column->addWidget(classes);

    m_search = new QLineEdit;
    m_search->setObjectName(u"arrearsSearch"_s);
    m_search->setAccessibleName(u"Search arrears"_s);
    m_search->setPlaceholderText(u"Search by student or admission number..."_s);
    m_search->setClearButtonEnabled(true);
    m_class = new QComboBox;
    m_class->setObjectName(u"arrearsClassFilter"_s);
    m_class->setAccessibleName(u"Class"_s);
    m_stream = new QComboBox;
    m_stream->setObjectName(u"arrearsStreamFilter"_s);
    m_stream->setAccessibleName(u"Stream"_s);
    m_age = new QComboBox;
    m_age->setObjectName(u"arrearsAgeFilter"_s);
    m_age->setAccessibleName(u"Age"_s);
    // This entry carries no data, so applyFilters reads an empty bucket from it and lets every age
    // through.
    m_age->addItem(u"All ages"_s);
    for (const QString& bucket : ageBuckets())
        m_age->addItem(bucket + u" days"_s, bucket);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    filters->addWidget(m_search, 2);
    filters->addWidget(m_class, 1);
    filters->addWidget(m_stream, 1);
    filters->addWidget(m_age, 1);
    column->addLayout(filters);

    m_bar = new QWidget;
    m_bar->setObjectName(u"reminderBar"_s);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_barText = new QLabel;
    m_barText->setObjectName(u"reminderBarText"_s);
    m_send = new QPushButton(QIcon::fromTheme(u"mail-send"_s), u"Send Reminder"_s);
    m_send->setObjectName(u"sendReminderButton"_s);
    m_send->setAccessibleName(u"Send Reminder"_s);
    bar->addWidget(m_barText, 1);
    bar->addWidget(m_send);
    m_bar->hide();
    column->addWidget(m_bar);
    connect(m_send, &QPushButton::clicked, this, &ArrearsTab::sendReminder);

    m_model = new RecordTableModel(this);
    // The model asks about ticks by row, and both callbacks turn the row into a student id through
    // m_visible. The bounds checks cover the moment in applyFilters when m_visible has already
    // been refilled but the model still holds the old rows.
    m_model->setCheckColumn(
        0,
        [this](int row) {
            return row < m_visible.size() && m_selected.contains(m_visible.at(row).studentId);
        },
        [this](int row, bool on) {
            if (row < m_visible.size())
                setSelected(m_visible.at(row).studentId, on);
        });
    m_stack = tableOrEmpty(m_model, u"arrearsTable"_s, u"Arrears"_s,
                           QIcon::fromTheme(u"wallet-open"_s), u"No arrears match these filters"_s,
                           u"Try a different class, stream or age bucket."_s, true);
    // Relies on tableOrEmpty placing the table on page 0 of the stack; with another order the cast
    // would give null and the lines below would fail.
    auto* table = qobject_cast<QTableView*>(m_stack->widget(0));
    table->setCursor(Qt::PointingHandCursor);
    connect(table, &QTableView::clicked, this, &ArrearsTab::onRowClicked);
    table->horizontalHeader()->setSectionsClickable(true);
    // Clicking the header of the tick column ticks or clears all visible lines; the other headers
    // do nothing here.
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0)
            toggleAllVisible();
    });
    // Lets the keyboard open a statement too. On platforms where a mouse click also activates a
    // row the slot runs twice, and openStudent then closes the first dialog before opening the
    // next.
    connect(table, &QTableView::activated, this, &ArrearsTab::onRowClicked);
    column->addWidget(m_stack);
    m_clearanceNote = mutedLine({});
    m_clearanceNote->setObjectName(u"examClearanceNote"_s);
    column->addWidget(m_clearanceNote);

    m_promisesCard = new Card(u"Promises to Pay"_s);
    m_promisesCard->setObjectName(u"promisesCard"_s);
    m_brokenBadge = new Badge({}, BadgeVariant::Destructive);
    m_brokenBadge->setObjectName(u"brokenPromisesBadge"_s);
    m_promisesCard->addHeaderWidget(m_brokenBadge);
    m_promises = new RecordTableModel(this);
    m_promisesStack = tableOrEmpty(m_promises, u"promisesTable"_s, u"Promises to Pay"_s,
                                   QIcon::fromTheme(u"view-calendar"_s), u"No promises recorded"_s,
                                   u"Open a student in the arrears list to record one."_s, true);
    m_promisesCard->body()->addWidget(m_promisesStack);
    column->addWidget(m_promisesCard);
    column->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, &ArrearsTab::applyFilters);
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        // The refill keeps a stream whose name also exists in the new class, which is why the
        // index is set back to 0 afterwards. Signals are blocked for that step so that the filters
        // run once, through the direct call, and not a second time through the stream box.
        refillStreamFilter();
        // A new class starts on all of its streams.
        const QSignalBlocker quiet(m_stream);
        m_stream->setCurrentIndex(0);
        applyFilters();
    });
    connect(m_stream, &QComboBox::currentIndexChanged, this, &ArrearsTab::applyFilters);
    connect(m_age, &QComboBox::currentIndexChanged, this, &ArrearsTab::applyFilters);
}

// The order matters: the figures, the class bars and the filters all work from m_lines, and
// applyFilters reads the class and stream boxes, so these are refilled before it. Ticks are left
// alone, so a refresh does not lose the bursar's selection.
void ArrearsTab::recompute() {
    const QString schoolId = m_context.school.school().id;
    m_lines = arrearsList(m_context.stores, schoolId);
    fillStats(arrearsSummary(m_lines, m_context.stores, schoolId));
    fillClasses();
    refillClassFilter();
    applyFilters();
    fillPromises();
}

void ArrearsTab::fillStats(const ArrearsSummary& s) {
    // takeAt hands over the layout item but does not delete the widget it holds, so both are
    // deleted before new cards are added.
    while (QLayoutItem* item = m_stats->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Lightness runs from 0 to 255, so a window colour below 128 counts as dark. The colours are
    // looked up on each fill, so cards built after a palette change follow it.
    const Theme theme = Theme::load(palette().color(QPalette::Window).lightness() < 128);
    const QColor red = theme.colour(u"destructive"_s);
    const QColor green = theme.colour(u"success"_s);

    auto* expected =
        new StatCard(u"Expected — "_s + s.termLabel, formatKESCompact(double(s.expected)),
                     QIcon::fromTheme(u"view-financial-list"_s), std::nullopt,
                     formatKESCompact(double(s.collected)) + u" collected"_s);
    expected->setObjectName(u"statExpected"_s);
    // A missing trend and a trend of exactly 0 both count as not falling, and get the green upward
    // icon.
    const bool falling = s.trend && *s.trend < 0;
    QString trendText = u"No previous term"_s;
    if (s.trend)
        trendText = (*s.trend > 0 ? u"+"_s : QString()) + plainNumber(*s.trend) + u" pp vs "_s +
                    s.previousTermLabel.value_or(QString());
    auto* rate = new StatCard(u"Collection Rate"_s, plainNumber(s.rate) + u'%',
                              QIcon::fromTheme(falling ? u"go-down"_s : u"go-up"_s),
                              falling ? red : green, trendText);
    rate->setObjectName(u"statTermCollectionRate"_s);
    auto* total = new StatCard(u"Total Arrears"_s, formatKESCompact(double(s.arrearsTotal)),
                               QIcon::fromTheme(u"dialog-warning"_s), red,
                               QString::number(s.studentsInArrears) + u" students"_s);
    total->setObjectName(u"statTotalArrears"_s);
    auto* broken = new StatCard(u"Broken Promises"_s, QString::number(s.brokenPromises),
                                QIcon::fromTheme(u"view-calendar"_s),
                                s.brokenPromises > 0 ? std::optional<QColor>(red) : std::nullopt,
                                u"Promised dates passed unpaid"_s);
    broken->setObjectName(u"statBrokenPromises"_s);
    for (StatCard* card : std::initializer_list<StatCard*>{expected, rate, total, broken})
        m_stats->addWidget(card, 1);
}

// Works from m_lines and not m_visible, so the bars show the whole school whatever the filters
// say. The largest total has to be known before the first row is built, hence the two passes.
void ArrearsTab::fillClasses() {
    while (QLayoutItem* item = m_classRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ClassArrears> rows = arrearsByClass(m_lines);
    qint64 biggest = 0;
    for (const ClassArrears& r : rows)
        biggest = std::max(biggest, r.total);
    for (const ClassArrears& r : rows)
        m_classRows->addWidget(classRow(r, biggest));
    if (rows.isEmpty())
        m_classRows->addWidget(mutedLine(u"No class carries arrears. 🎉"_s));
}

// Rebuilds the list while keeping the chosen class, matched by id so that a renamed class stays
// chosen. If the class is gone, findData gives -1 and the choice falls back to index 0, all
// classes.
void ArrearsTab::refillClassFilter() {
    const QString chosen = m_class->currentData().toString();
    // Without this, clearing and refilling the box would fire the class-change handler, which
    // resets the stream and reruns the filters halfway through the refill.
    const QSignalBlocker quiet(m_class);
    m_class->clear();
    m_class->addItem(u"All classes"_s);
    for (const SchoolClass& c : classesOf(m_context.stores, m_context.school.school().id))
        m_class->addItem(c.name, c.id);
    m_class->setCurrentIndex(std::max(0, m_class->findData(chosen)));
    refillStreamFilter();
}

// Lists the streams of the chosen class, or of the whole school when no class is chosen. The
// previous choice is matched by its text and falls back to all streams when the name is no longer
// listed. The item data is the name and not the id, because applyFilters compares it with the
// stream name on each line.
void ArrearsTab::refillStreamFilter() {
    const QString chosen = m_stream->currentText();
    const QString classId = m_class->currentData().toString();
    const QSignalBlocker quiet(m_stream);
    m_stream->clear();
    m_stream->addItem(u"All streams"_s);
    for (const Stream& s : streamsOf(m_context.stores, m_context.school.school().id))
        if (classId.isEmpty() || s.classId == classId)
            m_stream->addItem(s.name, s.name);
    m_stream->setCurrentIndex(std::max(0, m_stream->findText(chosen)));
}

// A line must pass all four filters, and an empty filter passes everything; an empty search does
// so because every string contains the empty string. The class is compared by name, which is what
// a line carries, so index 0 is turned into an empty name to keep "All classes" from being taken
// for one.
void ArrearsTab::applyFilters() {
    const QString needle = m_search->text().trimmed().toLower();
    const QString className = m_class->currentIndex() > 0 ? m_class->currentText() : QString();
    const QString stream = m_stream->currentData().toString();
    const QString bucket = m_age->currentData().toString();
    m_visible.clear();
    for (const ArrearsLine& line : std::as_const(m_lines))
        if ((className.isEmpty() || line.className == className) &&
            (stream.isEmpty() || line.stream == stream) &&
            (bucket.isEmpty() || line.bucket == bucket) &&
            (line.studentName.toLower().contains(needle) ||
             line.admissionNo.toLower().contains(needle)))
            m_visible.append(line);

    const SchoolSettings settings = schoolSettings(m_context.stores, m_context.school.school().id);
    using L = ArrearsLine;
    // The tick column has to stay first: setCheckColumn, the header click, showSelection and
    // onRowClicked all refer to it as column 0. Its text is empty because the model draws the tick
    // from the callbacks.
    QList<RecordColumn<L>> columns{
        textColumn<L>(u"☐"_s, [](const L&) { return QString(); }),
        textColumn<L>(u"Student"_s,
                      [](const L& l) { return QString(l.studentName + u'\n' + l.admissionNo); }),
        textColumn<L>(u"Class / Stream"_s, [](const L& l) { return l.stream; }),
        textColumn<L>(u"Guardian"_s,
                      [](const L& l) { return QString(l.guardianName + u'\n' + l.guardianPhone); }),
        textColumn<L>(u"Oldest Due"_s,
                      [](const L& l) {
                          return QString(formatDate(l.oldestDueDate) + u" · "_s +
                                         QString::number(l.daysOverdue) + u'd');
                      }),
        badgeColumn<L>(
            u"Age"_s, [](const L& l) { return l.bucket; },
            [](const L& l) { return bucketVariant(l.bucket); }),
        badgeColumn<L>(
            u"Promise"_s,
            [](const L& l) { return l.promise ? promiseStateLabel(*l.promise) : QString(); },
            [](const L& l) { return promiseVariant(l.promise.value_or(QString())); }),
        numberColumn<L>(u"Balance"_s, [](const L& l) { return formatKES(double(l.balance)); }),
    };
    // Added at the end so that switching the setting on or off leaves the other column numbers
    // unchanged.
    if (settings.examClearance.enabled)
        columns.append(badgeColumn<L>(
            u"Flag"_s, [](const L& l) { return l.examFlagged ? u"Exam"_s : QString(); },
            [](const L&) { return BadgeVariant::Destructive; }));
    m_model->setRecords<L>(m_visible, columns);
    showTableOrEmpty(m_stack, !m_visible.isEmpty());
    // Has to follow setRecords, because the columns above name the first header as an unticked box
    // even when all the visible lines are ticked.
    showSelection();

    m_clearanceNote->setVisible(settings.examClearance.enabled);
    m_clearanceNote->setText(
        u"Exam-clearance flag: arrears of "_s + formatKES(settings.examClearance.thresholdKES) +
        u" or more (Settings → Preferences). A flag for the finance office only — it never blocks "
        u"a candidate and never appears on academic screens."_s);
}

void ArrearsTab::fillPromises() {
    QList<PaymentPromise> promises = promisesFor(m_context.stores, m_context.school.school().id);
    // Within one state the earliest promised date comes first, so a broken promise for 10 May
    // precedes a broken one for 20 May, and both precede an open one for 1 May. Equal dates keep
    // the order promisesFor returned.
    std::stable_sort(promises.begin(), promises.end(),
                     [](const PaymentPromise& a, const PaymentPromise& b) {
                         const int ra = stateRank(promiseState(a));
                         const int rb = stateRank(promiseState(b));
                         return ra != rb ? ra < rb : a.promisedDate < b.promisedDate;
                     });
    const auto broken =
        std::count_if(promises.cbegin(), promises.cend(),
                      [](const PaymentPromise& p) { return promiseState(p) == u"broken"; });
    m_brokenBadge->setText(QString::number(broken) + u" broken"_s);
    m_brokenBadge->setVisible(broken > 0);

    using P = PaymentPromise;
    m_promises->setRecords<P>(
        promises,
        {
            textColumn<P>(u"Student"_s, [](const P& p) { return p.studentName; }),
            numberColumn<P>(u"Amount"_s, [](const P& p) { return formatKES(double(p.amount)); }),
            textColumn<P>(u"Pay By"_s, [](const P& p) { return formatDate(p.promisedDate); }),
            textColumn<P>(
                u"Recorded"_s,
                [](const P& p) { return QString(formatDate(p.madeOn) + u" · "_s + p.recordedBy); }),
            badgeColumn<P>(
                u"Status"_s, [](const P& p) { return promiseStateLabel(promiseState(p)); },
                [](const P& p) { return promiseVariant(promiseState(p)); }),
        });
    showTableOrEmpty(m_promisesStack, !promises.isEmpty());
}

// Takes any student id, even one the filters hide; such a tick is remembered but not counted until
// its line is visible again.
void ArrearsTab::setSelected(const QString& studentId, bool on) {
    if (on)
        m_selected.insert(studentId);
    else
        m_selected.remove(studentId);
    m_model->checksChanged();
    showSelection();
}

// Clears the visible ticks only if every visible line is ticked, and otherwise ticks them all.
// With two of three ticked, the first click ticks the third and the next clears all three. Ticks
// on hidden lines are not touched, and an empty table changes nothing.
void ArrearsTab::toggleAllVisible() {
    bool all = !m_visible.isEmpty();
    for (const ArrearsLine& line : std::as_const(m_visible))
        all = all && m_selected.contains(line.studentId);
    for (const ArrearsLine& line : std::as_const(m_visible)) {
        if (all)
            m_selected.remove(line.studentId);
        else
            m_selected.insert(line.studentId);
    }
    m_model->checksChanged();
    showSelection();
}

// Ids come back in table order, and students ticked but filtered out are left out, so a reminder
// goes to no one the bar has not counted.
QStringList ArrearsTab::countedSelection() const {
    QStringList ids;
    for (const ArrearsLine& line : m_visible)
        if (m_selected.contains(line.studentId))
            ids.append(line.studentId);
    return ids;
}

// Uses the same rule as countedSelection, so the count and sum shown match what sendReminder
// passes on. Ticked lines of 1,500 and 2,000 give two students and 3,500 outstanding. A partial
// selection shows the empty header box, as does an empty table.
void ArrearsTab::showSelection() {
    qint64 outstanding = 0;
    int counted = 0;
    for (const ArrearsLine& line : std::as_const(m_visible))
        if (m_selected.contains(line.studentId)) {
            ++counted;
            outstanding += line.balance;
        }
    const bool all = !m_visible.isEmpty() && counted == m_visible.size();
    m_model->setHeaderText(0, all ? u"☑"_s : u"☐"_s);
    m_bar->setVisible(counted > 0);
    m_barText->setText(QString::number(counted) + (counted == 1 ? u" student"_s : u" students"_s) +
                       u" selected — "_s + formatKES(double(outstanding)) + u" outstanding"_s);
}

void ArrearsTab::sendReminder() {
    const QStringList ids = countedSelection();
    if (ids.isEmpty())
        return;
    // Stops a second click from starting another send while this one is pending. Only the second
    // callback below enables the button again.
    m_send->setEnabled(false);
    // The callbacks may run after the tab has been destroyed; the guarded pointer is then null and
    // they do nothing, where a captured this would dangle.
    QPointer<ArrearsTab> self(this);
    sendFeeReminders(
        m_context, ids,
        [self] {
            if (!self)
                return;
            // Drops every tick, including those on lines the filters hide, which were not part of
            // this send. recompute then rereads the stores and hides the bar through
            // showSelection.
            self->m_selected.clear();
            self->recompute();
        },
        [self] {
            if (self)
                self->m_send->setEnabled(true);
        });
}

void ArrearsTab::onRowClicked(const QModelIndex& index) {
    // The tick box column selects; it does not open the statement.
    if (index.isValid() && index.column() == 0)
        return;
    // The model shows m_visible in its own order, so a table row is also an index into that list.
    if (index.isValid() && index.row() < m_visible.size())
        openStudent(m_visible.at(index.row()));
}

void ArrearsTab::openStudent(const ArrearsLine& line) {
    // Keeps to one statement at a time by closing any dialog still open under this tab.
    for (StudentFinanceDialog* open : findChildren<StudentFinanceDialog*>())
        open->close();
    auto* dialog = new StudentFinanceDialog(m_context, line.studentId, this);
    // open returns at once, so the dialog must outlive this call; the attribute has it deleted
    // when closed, where it would otherwise stay until the tab itself is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kitabora
