/*
 * Keeps two tables in step with the sign-out records: boarders off the compound now, and the
 * history. recompute fetches both lists into m_out and m_history, loads them into the models and
 * then lays badges and buttons over some cells, using the list position as the table row. A Sign
 * in button passes its record's id to signInNow and leaves this tab's lists alone; the tables
 * change when recompute next runs.
 */
#include "client/screens/welfare/boardingsignoutstab.h"

#include "client/frame/appcontext.h"
#include "client/screens/welfare/boardingactions.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QLabel* plain(const QString& text) {
    return new QLabel(text);
}

// Callers build the object name from a prefix and the record id, so a badge can be found by the
// record it belongs to.
Badge* badge(const QString& text, BadgeVariant variant, const QString& objectName) {
    auto* b = new Badge(text, variant);
    b->setObjectName(objectName);
    return b;
}

// The time with the Overdue badge under it, so the column stays narrow
// enough for the register to fit a small window.
QWidget* expectedBackCell(const SignOutRecord& r) {
    auto* cell = new QWidget;
    cell->setObjectName(u"tableCell"_s);
    // Constructed on the cell, so the labels added below become the cell's children and are
    // deleted with it.
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(8, 2, 8, 2);
    column->setSpacing(2);
    // A record without an expected time shows a dash.
    column->addWidget(plain(r.expectedBackAt.value_or(u"—"_s)), 0, Qt::AlignLeft);
    if (isOverdue(r))
        column->addWidget(badge(u"Overdue"_s, BadgeVariant::Destructive, u"overdue-"_s + r.id), 0,
                          Qt::AlignLeft);
    return cell;
}

} // namespace

BoardingSignOutsTab::BoardingSignOutsTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_outStack(new QStackedWidget)
    , m_outTable(new QTableView)
    , m_outModel(new RecordTableModel(this))
    , m_historyTable(new QTableView)
    , m_historyModel(new RecordTableModel(this)) {
    setObjectName(u"signOutsTab"_s);
    setUpRecordTable(m_outTable, m_outModel, u"signedOutTable"_s, u"Off the compound right now"_s,
                     true);
    // Leaves room for the Overdue badge that expectedBackCell stacks under the time.
    m_outTable->verticalHeader()->setDefaultSectionSize(kTwoLineRowHeight);
    // The order of the two pages matters: the table is index 0 and the empty state index 1, and
    // recompute selects them by number.
    m_outStack->addWidget(m_outTable);
    m_outStack->addWidget(new EmptyState(QIcon::fromTheme(u"user-home"_s), u"Everyone is in"_s,
                                         u"No boarder is signed out."_s));
    auto* outCard = new Card(u"Off the compound right now"_s);
    outCard->setObjectName(u"signedOutCard"_s);
    outCard->body()->addWidget(m_outStack);

    setUpRecordTable(m_historyTable, m_historyModel, u"signOutHistoryTable"_s,
                     u"Sign-out history"_s, true);
    auto* historyCard = new Card(u"Sign-out history"_s);
    historyCard->setObjectName(u"signOutHistoryCard"_s);
    historyCard->body()->addWidget(m_historyTable);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    column->addWidget(outCard);
    column->addWidget(historyCard);
    column->addStretch(1);
}

// Outlined, in the palette's red.
Badge* BoardingSignOutsTab::lateBadge(const QString& recordId) const {
    Badge* late = badge(u"Late"_s, BadgeVariant::Outline, u"late-"_s + recordId);
    // The colour is written into the badge's own style sheet as fixed text, so a changed palette
    // reaches it when recompute builds new badges.
    const QString red = themeColour(this, u"destructive"_s).name();
    late->setStyleSheet(u"color: "_s + red + u"; border-color: "_s + red + u";"_s);
    return late;
}

// Rebuilds both tables from the stores. For each table the records go into the model first,
// because a widget can be placed in a cell only once its row exists.
void BoardingSignOutsTab::recompute(const QString& schoolId) {
    m_out = signedOutNow(m_context.stores, schoolId);
    m_history = signOutHistory(m_context.stores, schoolId);

    using R = SignOutRecord;
    m_outModel->setRecords<R>(
        m_out, {
                   textColumn<R>(u"Student"_s, [](const R& r) { return r.studentName; }),
                   textColumn<R>(u"Dormitory"_s, [](const R& r) { return r.dormitoryName; }),
                   textColumn<R>(u"Out"_s, [](const R& r) { return r.outAt; }),
                   // The badge below the time says when it is overdue.
                   overlaidColumn<R>(u"Expected back"_s,
                                     [](const R& r) { return r.expectedBackAt.value_or(u"—"_s); }),
                   textColumn<R>(u"Reason"_s, [](const R& r) { return r.reason; }),
                   textColumn<R>(u"Authorised"_s, [](const R& r) { return r.authorisedByName; }),
                   overlaidColumn<R>(QString(), [](const R&) { return u"Sign in"_s; }),
               });
    for (int row = 0; row < m_out.size(); ++row) {
        const SignOutRecord& r = m_out.at(row);
        // Columns count from 0, so 3 is "Expected back" and 6 the untitled last one. Adding or
        // moving a column in the list above means changing these numbers too.
        placeInCell(m_outTable, row, 3, expectedBackCell(r));
        QPushButton* in =
            smallButton(u"Sign in"_s, u"signIn-"_s + r.id, u"Sign in "_s + r.studentName);
        // r refers into m_out, which the next recompute replaces, so the click handler keeps its
        // own copy of the id.
        const QString id = r.id;
        connect(in, &QPushButton::clicked, this, [this, id] { signInNow(m_context, id); });
        placeInCell(m_outTable, row, 6, cellWidget({in}));
    }
    m_outStack->setCurrentIndex(m_out.isEmpty() ? 1 : 0);

    m_historyModel->setRecords<R>(
        m_history,
        {
            textColumn<R>(u"Student"_s, [](const R& r) { return r.studentName; }),
            textColumn<R>(u"Out"_s, [](const R& r) { return r.outAt; }),
            overlaidColumn<R>(u"Returned"_s,
                              [](const R& r) {
                                  // This test has to come first, since the lines after it
                                  // dereference returnedAt.
                                  if (!r.returnedAt)
                                      return u"Still out"_s;
                                  // The model's text joins time and "Late" in one string, while
                                  // the widget placed over the cell shows them as a label and a
                                  // badge. The QString wrapper gives both branches the same type
                                  // even where Qt's string builder makes + yield another one.
                                  return isReturnedLate(r) ? QString(*r.returnedAt + u" Late"_s)
                                                           : *r.returnedAt;
                              }),
            textColumn<R>(u"Reason"_s, [](const R& r) { return r.reason; }),
            textColumn<R>(u"Authorised by"_s, [](const R& r) { return r.authorisedByName; }),
        });
    for (int row = 0; row < m_history.size(); ++row) {
        const SignOutRecord& r = m_history.at(row);
        QList<QWidget*> returned;
        // The first widget is either the badge or the return time, so the cell is not left blank;
        // a late return gets a second widget beside the time.
        if (!r.returnedAt)
            returned << badge(u"Still out"_s, BadgeVariant::Destructive, u"stillOut-"_s + r.id);
        else
            returned << plain(*r.returnedAt);
        if (isReturnedLate(r))
            returned << lateBadge(r.id);
        // Column 2 is "Returned" and has to follow the column list above.
        placeInCell(m_historyTable, row, 2, cellWidget(returned));
    }
    fitColumns(m_outTable);
    fitColumns(m_historyTable);
}

} // namespace kitabora
