/*
 * Fills two read-only pages, one of expenses and one of scholarships, for the current school. The
 * object is not a widget itself: it builds both pages in its constructor and hands them out for a
 * caller to place. recompute() reads both lists from the stores, replaces the records of both
 * models and switches each stack between its table and its empty state. Nothing is loaded until
 * recompute() is called.
 */
#include "client/screens/finance/spendingtabs.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/financewidgets.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/tablecells.h"
#include "core/finance/spending.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

SpendingTabs::SpendingTabs(AppContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context) {
    // Created without a parent, so the page belongs to whatever widget tree it is later placed in,
    // not to this object. recompute() uses the models and stacks through plain pointers, so both
    // pages must still exist when it runs.
    m_expensesPage = new QWidget;
    m_expensesPage->setObjectName(u"expensesTab"_s);
    // The model is a child of its page and is destroyed with it.
    m_expenses = new RecordTableModel(m_expensesPage);
    m_expensesStack = tableOrEmpty(
        m_expenses, u"expensesTable"_s, u"Expenses"_s, QIcon::fromTheme(u"view-financial-list"_s),
        u"No expenses recorded"_s, u"School expenditure will appear here."_s);
    tabColumn(m_expensesPage)->addWidget(m_expensesStack, 1);

    m_scholarshipsPage = new QWidget;
    m_scholarshipsPage->setObjectName(u"scholarshipsTab"_s);
    m_scholarships = new RecordTableModel(m_scholarshipsPage);
    m_scholarshipsStack =
        tableOrEmpty(m_scholarships, u"scholarshipsTable"_s, u"Scholarships"_s,
                     QIcon::fromTheme(u"view-certificate"_s), u"No scholarships or bursaries"_s,
                     u"Sponsorships, bursaries and discounts will appear here."_s);
    tabColumn(m_scholarshipsPage)->addWidget(m_scholarshipsStack, 1);
}

void SpendingTabs::recompute() {
    // One school id serves both lists, so the two pages show the same school after a refresh.
    const QString schoolId = m_context.school.school().id;
    const QList<Expense> expenses = expensesFor(m_context.stores, schoolId);
    using E = Expense;
    m_expenses->setRecords<E>(
        expenses,
        {
            textColumn<E>(u"Date"_s, [](const E& e) { return formatDate(e.date); }),
            badgeColumn<E>(
                u"Category"_s, [](const E& e) { return e.category; },
                [](const E&) { return BadgeVariant::Outline; }),
            textColumn<E>(u"Description"_s, [](const E& e) { return e.description; }),
            numberColumn<E>(u"Amount"_s, [](const E& e) { return formatKES(double(e.amount)); }),
            textColumn<E>(u"Approved By"_s, [](const E& e) { return e.approvedBy; }),
            badgeColumn<E>(
                u"Status"_s, [](const E& e) { return expenseStatusLabel(e.status); },
                [](const E& e) {
                    // Only the stored value "pending-approval" stands out in red; the test is on
                    // the raw status, not on the label shown in the cell.
                    return e.status == u"pending-approval" ? BadgeVariant::Destructive
                                                           : BadgeVariant::Neutral;
                }),
        });
    showTableOrEmpty(m_expensesStack, !expenses.isEmpty());

    const QList<Scholarship> awards = scholarshipsFor(m_context.stores, schoolId);
    using S = Scholarship;
    m_scholarships->setRecords<S>(
        awards, {
                    textColumn<S>(u"Programme"_s, [](const S& s) { return s.name; }),
                    textColumn<S>(u"Sponsor"_s, [](const S& s) { return s.sponsor; }),
                    textColumn<S>(u"Student"_s,
                                  [](const S& s) {
                                      // The explicit QString fixes the lambda's return type: where
                                      // Qt's string builder is enabled, + yields a proxy that
                                      // refers to its operands instead of a string.
                                      return QString(s.studentName + u" (" + s.className + u')');
                                  }),
                    badgeColumn<S>(
                        u"Type"_s, [](const S& s) { return capitalised(s.type); },
                        [](const S&) { return BadgeVariant::Outline; }),
                    numberColumn<S>(u"Amount / Term"_s,
                                    [](const S& s) { return formatKES(double(s.amount)); }),
                    badgeColumn<S>(
                        u"Status"_s, [](const S& s) { return capitalised(s.status); },
                        [](const S& s) {
                            // Any status other than "active" gets the outlined badge. The
                            // comparison uses the stored lower-case value, before capitalised() is
                            // applied for display.
                            return s.status == u"active" ? BadgeVariant::Neutral
                                                         : BadgeVariant::Outline;
                        }),
                });
    showTableOrEmpty(m_scholarshipsStack, !awards.isEmpty());
}

} // namespace kitabora
