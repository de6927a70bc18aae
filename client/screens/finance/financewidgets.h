#pragma once

#include "client/widgets/badgevariant.h"

#include <QIcon>
#include <QString>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace kitabora {

class RecordTableModel;

// The column every Finance tab lays its content in, with the tab strip's gap on top.
QVBoxLayout* tabColumn(QWidget* tab);
// The same column inside a frameless scroll area that fills the tab, for tabs
// taller than the window; the area is named `scrollName`.
QVBoxLayout* scrollingTabColumn(QWidget* tab, const QString& scrollName);

// A record table over `model` and, in its place when there are no rows, an
// empty state; showTableOrEmpty picks one.
QStackedWidget* tableOrEmpty(RecordTableModel* model, const QString& objectName,
                             const QString& accessibleName, const QIcon& icon,
                             const QString& emptyTitle, const QString& emptyText,
                             bool fitsRows = false);
void showTableOrEmpty(QStackedWidget* stack, bool hasRows);

// Badges of the finance records.
BadgeVariant invoiceStatusVariant(const QString& status); // grey paid, red overdue
BadgeVariant bucketVariant(const QString& bucket);        // by age: outline to red
BadgeVariant promiseVariant(const QString& state);        // grey kept, red broken

// A caption over its value, one cell of a dialog's details grid.
QWidget* labelledValue(const QString& caption, QWidget* value, const QString& objectName);
QLabel* plainValue(const QString& text);
// A dialog section's heading, a little bolder than the text under it.
QLabel* sectionHeading(const QString& text);
// A muted line of smaller text.
QLabel* mutedLine(const QString& text);

// A running balance as it reads on a statement: below 0 the student holds
// credit, written "Credit" and the amount.
QString statementBalance(qint64 balance);

} // namespace kitabora
