/*
 * Shows the conduct register with a live search over the records last given to setView. Two lists
 * are kept: m_records holds everything in view and m_searched holds what matches the search. The
 * table receives only the first kMaxRows of the matches, while the count in the note below it and
 * the row lookup on a click use the full m_searched. Both new records and new search text pass
 * through applySearch, which rebuilds the matches, the rows, the empty page and the note together.
 */
#include "client/screens/welfare/conductregistertab.h"

#include "client/screens/welfare/conductbadges.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

ConductRegisterTab::ConductRegisterTab(QWidget* parent)
    : QWidget(parent)
    , m_search(new QLineEdit)
    , m_stack(new QStackedWidget)
    , m_table(new QTableView)
    , m_model(new RecordTableModel(this))
    , m_more(new QLabel) {
    setObjectName(u"registerTab"_s);
    m_search->setObjectName(u"conductSearch"_s);
    m_search->setAccessibleName(u"Search the register"_s);
    m_search->setPlaceholderText(u"Search by student, category or stream..."_s);
    m_search->setClearButtonEnabled(true);

    setUpRecordTable(m_table, m_model, u"conductRegisterTable"_s, u"Conduct register"_s, false);
    m_table->verticalHeader()->setDefaultSectionSize(kTwoLineRowHeight);
    // Column 1 is Student, whose text applySearch builds as name, line break, stream; the delegate
    // and the taller rows are there for those two lines. Keep this index in step with the column
    // order.
    m_table->setItemDelegateForColumn(1, new TwoLineDelegate(m_table));
    m_table->setCursor(Qt::PointingHandCursor);
    m_stack->addWidget(m_table);
    m_stack->addWidget(new EmptyState(QIcon::fromTheme(u"view-list-details"_s),
                                      u"Nothing on record"_s,
                                      u"No incidents or merits match this filter."_s));
    m_more->setObjectName(u"registerMore"_s);
    m_more->setProperty("muted", true);
    m_more->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_search);
    column->addWidget(m_stack, 1);
    column->addWidget(m_more);

    // The search is applied before the signal goes out, so a listener that calls searched() or
    // listedRows() gets the new result.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        applySearch();
        Q_EMIT searchChanged();
    });
    // A table row can index m_searched directly because the listed rows are its beginning, in the
    // same order. Sorting the rows on their own would open the wrong student.
    const auto choose = [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < m_searched.size())
            Q_EMIT studentChosen(m_searched.at(index.row()).studentId);
    };
    connect(m_table, &QTableView::clicked, this, choose);
    connect(m_table, &QTableView::activated, this, choose);
}

void ConductRegisterTab::setView(const ConductView& view) {
    m_records = view.records;
    // The text in the search box stays in force when new records arrive.
    applySearch();
}

int ConductRegisterTab::listedRows() const {
    return m_model->rowCount();
}

void ConductRegisterTab::applySearch() {
    // Both sides are lowered, so case doesn't matter, and outer spaces are dropped: " Late " looks
    // for "late". A search of spaces alone keeps every record.
    const QString needle = m_search->text().trimmed().toLower();
    m_searched.clear();
    for (const ConductRecord& r : std::as_const(m_records))
        if (needle.isEmpty() || r.studentName.toLower().contains(needle) ||
            r.category.toLower().contains(needle) || r.stream.toLower().contains(needle))
            m_searched.append(r);

    using R = ConductRecord;
    m_model->setRecords<R>(
        m_searched.mid(0, kMaxRows),
        {
            textColumn<R>(u"Date"_s, [](const R& r) { return formatDate(r.date); }),
            textColumn<R>(u"Student"_s,
                          [](const R& r) { return QString(r.studentName + u'\n' + r.stream); }),
            badgeColumn<R>(u"Type"_s, kindLabel, kindVariant),
            textColumn<R>(u"Category"_s, [](const R& r) { return r.category; }),
            textColumn<R>(u"Reported by"_s, [](const R& r) { return r.reportedByName; }),
            badgeColumn<R>(u"Guardian"_s, noticeLabel, noticeVariant),
            badgeColumn<R>(u"Status"_s, statusLabel, statusVariant),
        });
    m_stack->setCurrentIndex(m_searched.isEmpty() ? 1 : 0);
    // With exactly 100 matches nothing is cut off and the note stays hidden; with 250 the table
    // lists 100 and the note gives 250 as the total.
    const bool more = m_searched.size() > kMaxRows;
    m_more->setVisible(more);
    if (more)
        m_more->setText(u"Showing the 100 most recent of "_s + QString::number(m_searched.size()) +
                        u" records — narrow the filter or search to see the rest."_s);
}

} // namespace kitabora
