/*
 * Holds the layout, table and label helpers that the finance tabs and dialogs build on. Two
 * helpers are a pair: tableOrEmpty builds a stack with a fixed page order, and showTableOrEmpty
 * relies on that order to switch pages. The badge functions turn stored status strings into
 * colours, with outline as the fallback for values they do not name. The functions keep no state,
 * and the widgets they return belong to whatever layout or parent the caller puts them in.
 */
#include "client/screens/finance/financewidgets.h"

#include "client/widgets/emptystate.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

// Installs the layout on the widget, so the tab must not have one yet.
QVBoxLayout* tabColumn(QWidget* tab) {
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    return column;
}

QVBoxLayout* scrollingTabColumn(QWidget* tab, const QString& scrollName) {
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    // The returned column belongs to the scrolled content, so what callers add to it scrolls,
    // while the outer layout holds nothing but the scroll area.
    return tabColumn(content);
}

QStackedWidget* tableOrEmpty(RecordTableModel* model, const QString& objectName,
                             const QString& accessibleName, const QIcon& icon,
                             const QString& emptyTitle, const QString& emptyText, bool fitsRows) {
    auto* table = new QTableView;
    setUpRecordTable(table, model, objectName, accessibleName, fitsRows);
    auto* stack = new QStackedWidget;
    stack->setObjectName(objectName + u"Stack"_s);
    // The table must stay page 0 and the empty state page 1: showTableOrEmpty switches by index,
    // and callers fetch the table with widget(0).
    stack->addWidget(table);
    stack->addWidget(new EmptyState(icon, emptyTitle, emptyText));
    return stack;
}

void showTableOrEmpty(QStackedWidget* stack, bool hasRows) {
    stack->setCurrentIndex(hasRows ? 0 : 1);
    // Columns are fitted again on each call with rows, because the new records may be wider or
    // narrower. The cast skips this if page 0 is not a table.
    if (hasRows)
        if (auto* table = qobject_cast<QTableView*>(stack->widget(0)))
            fitColumns(table);
}

BadgeVariant invoiceStatusVariant(const QString& status) {
    if (status == u"paid")
        return BadgeVariant::Neutral;
    // Partial, pending and unrecognised statuses share the outline badge.
    return status == u"overdue" ? BadgeVariant::Destructive : BadgeVariant::Outline;
}

BadgeVariant bucketVariant(const QString& bucket) {
    if (bucket == u"31-60")
        return BadgeVariant::Neutral;
    if (bucket == u"61-90")
        return BadgeVariant::Primary;
    // Any other bucket, including one newer than this list, falls back to the outline badge.
    return bucket == u"90+" ? BadgeVariant::Destructive : BadgeVariant::Outline;
}

BadgeVariant promiseVariant(const QString& state) {
    if (state == u"kept")
        return BadgeVariant::Neutral;
    return state == u"broken" ? BadgeVariant::Destructive : BadgeVariant::Outline;
}

QWidget* labelledValue(const QString& caption, QWidget* value, const QString& objectName) {
    auto* block = new QWidget;
    // The name goes on the block, not on the value inside it, so a lookup by name finds the
    // caption and value together.
    block->setObjectName(objectName);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(mutedLine(caption));
    column->addWidget(value);
    return block;
}

QLabel* plainValue(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* sectionHeading(const QString& text) {
    auto* label = new QLabel(text);
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    return label;
}

QLabel* mutedLine(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    QFont small = label->font();
    // Works from the label's own size, so 10 points become 9; the font has to be sized in points,
    // since pointSizeF() gives -1 for a pixel size.
    small.setPointSizeF(small.pointSizeF() - 1);
    label->setFont(small);
    return label;
}

QString statementBalance(qint64 balance) {
    // The sign is dropped because the word carries it: -500 is written as "Credit" and the amount
    // for 500. Zero takes the plain branch.
    return balance < 0 ? u"Credit "_s + formatKES(double(-balance)) : formatKES(double(balance));
}

} // namespace kitabora
