/*
 * Lists the school's bed allocations under a search box, shows boarders without a bed as badges,
 * and lets a boarder be moved from the table's last column. recompute() loads m_allocations from
 * the stores, and applySearch() filters them into m_listed, whose order is that of the table rows.
 * placeMoveCells() then puts a button or a combo box in each row. m_moving is the id of the
 * student whose row shows the combo box, empty for none. A choice goes through chooseDormitory()
 * to moveBoarderNow(), whose refresh brings the screen back to recompute().
 */
#include "client/screens/welfare/boardingbedstab.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/welfare/boardingactions.h"
#include "client/screens/welfare/boardingdormitoriestab.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/flowlayout.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/people/students.h"
#include "core/store/stores.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Position, counted from 0, of the last column in applySearch(): Student 0, Class 1, Dormitory 2,
// Bed 3, Move 4. It must change with any column added or moved before it.
constexpr int kMoveColumn = 4;

} // namespace

BoardingBedsTab::BoardingBedsTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_search(new QLineEdit)
    , m_awaitingCard(new Card(u"Boarders awaiting a bed"_s))
    , m_awaitingBadges(new QWidget)
    , m_awaitingFlow(new FlowLayout(m_awaitingBadges))
    , m_stack(new QStackedWidget)
    , m_table(new QTableView)
    , m_model(new RecordTableModel(this)) {
    setObjectName(u"bedsTab"_s);
    m_search->setObjectName(u"bedSearch"_s);
    m_search->setAccessibleName(u"Search boarders"_s);
    m_search->setPlaceholderText(u"Search boarders by name or class..."_s);
    m_search->setClearButtonEnabled(true);

    m_awaitingCard->setObjectName(u"awaitingBedCard"_s);
    m_awaitingFlow->setContentsMargins(0, 0, 0, 0);
    m_awaitingCard->body()->addWidget(m_awaitingBadges);
    auto* note = new QLabel(u"Every dormitory for their gender is full. Nobody is placed beyond "
                            u"capacity — the shortfall is shown rather than hidden."_s);
    note->setProperty("muted", true);
    note->setWordWrap(true);
    m_awaitingCard->body()->addWidget(note);

    setUpRecordTable(m_table, m_model, u"bedAllocationTable"_s, u"Bed allocation"_s, false);
    m_table->setMinimumHeight(320);
    // The order of the two pages matters: applySearch() picks them by number, 0 for the table and
    // 1 for the empty state.
    m_stack->addWidget(m_table);
    m_stack->addWidget(new EmptyState(QIcon::fromTheme(u"user-home"_s), u"No beds allocated"_s,
                                      u"Boarders will appear here once allocated."_s));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_search);
    column->addWidget(m_awaitingCard);
    column->addWidget(m_stack, 1);

    connect(m_search, &QLineEdit::textChanged, this, &BoardingBedsTab::applySearch);
}

void BoardingBedsTab::recompute(const QString& schoolId) {
    const Stores& stores = m_context.stores;
    // A redraw for the same school keeps an open combo box; a change of school closes it, as the
    // student belongs to the other list.
    if (schoolId != m_schoolId)
        m_moving.clear();
    m_schoolId = schoolId;
    m_allocations = bedAllocations(stores, schoolId);
    m_dormitoryNames.clear();
    for (const StaffedDormitory& d : dormitoriesOf(stores, schoolId))
        m_dormitoryNames.insert(d.id, d.name);

    m_awaiting = boardersAwaitingBed(stores, schoolId);
    // takeAt() hands over the layout item but deletes neither it nor its badge. The widget goes
    // first, because it is reached through the item.
    while (QLayoutItem* item = m_awaitingFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Student& s : std::as_const(m_awaiting)) {
        // Reads as "name (class, Girls)" for gender "F"; any other value shows as Boys.
        auto* badge = new Badge(s.name + u" ("_s + s.className + u", "_s +
                                    (s.gender == u"F" ? u"Girls"_s : u"Boys"_s) + u")"_s,
                                BadgeVariant::Destructive);
        badge->setObjectName(u"awaiting-"_s + s.id);
        m_awaitingFlow->addWidget(badge);
    }
    // Hidden when nobody waits, so the note about full dormitories does not stand there without
    // names.
    m_awaitingCard->setVisible(!m_awaiting.isEmpty());
    // Filters the new list with the text still in the search box, so a redraw does not undo the
    // search.
    applySearch();
}

void BoardingBedsTab::applySearch() {
    // Both sides are compared in lower case and outer spaces are dropped: " 2E " finds the class
    // "Form 2E". Blank text lists everyone.
    const QString needle = m_search->text().trimmed().toLower();
    m_listed.clear();
    for (const BedAllocation& a : std::as_const(m_allocations))
        if (needle.isEmpty() || a.studentName.toLower().contains(needle) ||
            a.className.toLower().contains(needle))
            m_listed.append(a);

    using R = BedAllocation;
    // The column's function holds its own copy of the names; an id that is not among them shows as
    // an empty cell.
    const QHash<QString, QString> names = m_dormitoryNames;
    m_model->setRecords<R>(
        m_listed, {
                      textColumn<R>(u"Student"_s, [](const R& a) { return a.studentName; }),
                      textColumn<R>(u"Class"_s, [](const R& a) { return a.className; }),
                      textColumn<R>(u"Dormitory"_s,
                                    [names](const R& a) { return names.value(a.dormitoryId); }),
                      numberColumn<R>(u"Bed"_s, [](const R& a) { return a.bedNumber; }),
                      overlaidColumn<R>(QString(), [](const R&) { return u"Move"_s; }),
                  });
    // Must follow setRecords(), as the cells are placed by row number and belong to the rows just
    // listed.
    placeMoveCells();
    // A search that matches nobody shows the empty state too.
    m_stack->setCurrentIndex(m_listed.isEmpty() ? 1 : 0);
}

void BoardingBedsTab::placeMoveCells() {
    for (int row = 0; row < m_listed.size(); ++row) {
        const BedAllocation& a = m_listed.at(row);
        if (a.studentId == m_moving) {
            auto* select = new QComboBox;
            select->setObjectName(u"moveTo-"_s + a.studentId);
            select->setAccessibleName(u"Move to dormitory"_s);
            // Stays -1, which leaves the combo box without a selection, when the boarder's present
            // dormitory is not among the choices.
            int current = -1;
            for (const StaffedDormitory& d :
                 moveChoices(m_context.stores, m_schoolId, a.studentId)) {
                if (d.id == a.dormitoryId)
                    current = select->count();
                select->addItem(d.name, d.id);
            }
            select->setCurrentIndex(current);
            // Copied because `a` refers into m_listed, which the next search or redraw rebuilds.
            const QString studentId = a.studentId;
            // activated fires only on a user's choice, so the setCurrentIndex() call in code does
            // not start a move. It also fires when the same entry is picked again, which
            // chooseDormitory() handles.
            connect(select, &QComboBox::activated, this, [this, select, studentId](int index) {
                chooseDormitory(studentId, select->itemData(index).toString());
            });
            placeInCell(m_table, row, kMoveColumn, cellWidget({select}));
        } else {
            QPushButton* move =
                smallButton(u"Move"_s, u"move-"_s + a.studentId, u"Move "_s + a.studentName);
            const QString studentId = a.studentId;
            connect(move, &QPushButton::clicked, this, [this, studentId] { startMove(studentId); });
            placeInCell(m_table, row, kMoveColumn, cellWidget({move}));
        }
    }
}

// Returns null when the search hides the student or there is no such allocation. As m_moving holds
// one id, opening a row turns any other open combo box back into a button.
QComboBox* BoardingBedsTab::startMove(const QString& studentId) {
    const bool listed =
        std::any_of(m_listed.cbegin(), m_listed.cend(),
                    [&](const BedAllocation& a) { return a.studentId == studentId; });
    if (!listed)
        return nullptr;
    m_moving = studentId;
    placeMoveCells();
    // Found by the object name that placeMoveCells() gave it, so the two must be built alike.
    return findChild<QComboBox*>(u"moveTo-"_s + studentId);
}

void BoardingBedsTab::chooseDormitory(const QString& studentId, const QString& dormitoryId) {
    // Searches the full list, not the filtered one, so the search text has no say in the move.
    const auto current =
        std::find_if(m_allocations.cbegin(), m_allocations.cend(),
                     [&](const BedAllocation& a) { return a.studentId == studentId; });
    if (current != m_allocations.cend() && current->dormitoryId == dormitoryId)
        return; // the dormitory the boarder is in: nothing to do
    // Closed first: the move redraws the screen, which rebuilds the table.
    const QString was = m_moving;
    m_moving.clear();
    // A successful move refreshes the screen and so replaces m_allocations; `current` must not be
    // used after this call.
    if (moveBoarderNow(m_context, studentId, dormitoryId))
        return;
    // A move declined on the client returns before any refresh, so the combo box is still in the
    // table. Restoring the id keeps the state in step with it, and the next redraw leaves it open
    // for another choice.
    m_moving = was;
    m_context.toasts.error(u"Could not move"_s,
                           u"The dormitory is full or is for the other gender."_s);
}

} // namespace kitabora
