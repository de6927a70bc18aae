/*
 * Shows the schools of the store and the calendar, departments, classes and streams of the current
 * school. The constructor builds the tabs with empty layouts and models and keeps pointers to
 * them; recompute() later fills them from the stores. The tables get new records in their existing
 * models, while the school cards and calendar lines are thrown away and built again. Clicking a
 * card only passes its id to the school context, and the screen follows through the change handler
 * it registers with the page skeleton. Nothing here writes to the stores.
 */
#include "client/screens/people/schools.h"

#include "client/frame/appcontext.h"
#include "client/screens/people/schoolcard.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/cardrow.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Every line of the calendar cards is this tall, with or without a badge.
constexpr int kCalendarLineHeight = 36;

// Removes every item of a layout. Widgets go later, not at once: a school
// card that was just clicked is still inside its own event handler.
void clearLayout(QLayout* layout) {
    // takeAt() hands the item over to the caller, so each one is deleted here, and it returns null
    // once the layout is empty, which ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A widget without a parent is a window of its own, so it is hidden first. Taking the
            // parent away removes it from the tab at once, although its deletion waits for the
            // event loop.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // A nested layout is emptied before it is deleted as the item itself, because deleting
            // a layout does not delete the widgets it manages.
            clearLayout(inner);
        }
        delete item;
    }
}

// A tab's content, scrolling on its own when it is taller than the window.
QWidget* scrollingPage(QWidget* content, const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // Lets the content grow with the window; otherwise it would keep its own size inside the
    // scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content, so callers only have to place the returned
    // widget.
    scroll->setWidget(content);
    return scroll;
}

// One row with the lead in bold, the muted detail after it if there is one, and the badges pushed
// to the right edge in the order given.
QWidget* calendarLine(const QString& lead, const QString& detail, QList<Badge*> badges) {
    auto* line = new QWidget;
    line->setObjectName(u"calendarLine"_s);
    line->setFixedHeight(kCalendarLineHeight);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* first = new QLabel(lead);
    QFont bold = first->font();
    bold.setWeight(QFont::DemiBold);
    first->setFont(bold);
    row->addWidget(first);
    if (!detail.isEmpty()) {
        auto* second = new QLabel(detail);
        second->setProperty("muted", true);
        row->addWidget(second);
    }
    row->addStretch(1);
    for (Badge* badge : badges)
        row->addWidget(badge);
    return line;
}

} // namespace

Schools::Schools(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"schoolsScreen"_s);
    PageSkeleton page(this, u"Schools"_s,
                      u"Tenant schools, academic calendar and class structure"_s);
    m_schoolCount =
        page.addStat(u"statSchools"_s, u"Schools on Platform"_s, QIcon::fromTheme(u"go-home"_s));
    m_campusCount =
        page.addStat(u"statCampuses"_s, u"Campuses"_s, QIcon::fromTheme(u"mark-location"_s));
    m_classCount =
        page.addStat(u"statClasses"_s, u"Classes"_s, QIcon::fromTheme(u"view-list-details"_s));
    m_yearCount = page.addStat(u"statAcademicYears"_s, u"Academic Years"_s,
                               QIcon::fromTheme(u"view-calendar"_s));
    m_tabs = page.addTabs(u"schoolsTabs"_s, u"Schools"_s);
    m_tabs->addTab(buildAllSchoolsTab(), u"All Schools"_s);
    // In a tab title a single & marks a shortcut letter, so && is needed to show one ampersand.
    m_tabs->addTab(buildYearsTab(), u"Years && Terms"_s);
    m_tabs->addTab(buildDepartmentsTab(), u"Departments"_s);
    m_tabs->addTab(buildClassesTab(), u"Classes && Streams"_s);
    // Registered last because recompute() writes to the stat cards, layouts and models created
    // above, and their pointers are null until then.
    page.recomputeOnChanges(m_context.school, [this] { recompute(); });
}

// Leaves the grid empty; fillSchoolCards() puts the cards in. The stretch under the grid keeps
// them at the top when there are few.
QWidget* Schools::buildAllSchoolsTab() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    m_schoolGrid = new QGridLayout;
    m_schoolGrid->setSpacing(16);
    column->addLayout(m_schoolGrid);
    column->addStretch(1);
    return scrollingPage(content, u"allSchoolsTab"_s);
}

QWidget* Schools::buildYearsTab() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 16, 0, 0);
    row->setSpacing(16);

    auto* years = new Card(u"Academic Years"_s);
    years->setObjectName(u"academicYearsCard"_s);
    m_yearList = new QVBoxLayout;
    // No spacing, as the fixed line height alone sets the distance: three lines take 3 * 36 = 108
    // pixels.
    m_yearList->setSpacing(0);
    years->body()->addLayout(m_yearList);
    years->body()->addStretch(1);

    auto* terms = new Card(u"Terms — 2026"_s);
    terms->setObjectName(u"termsCard"_s);
    m_termList = new QVBoxLayout;
    m_termList->setSpacing(0);
    terms->body()->addLayout(m_termList);
    terms->body()->addStretch(1);

    // Equal stretch gives both cards the same share of the width, and the top alignment lets each
    // keep its own height when one list is longer.
    row->addWidget(years, 1, Qt::AlignTop);
    row->addWidget(terms, 1, Qt::AlignTop);
    return scrollingPage(content, u"yearsTermsTab"_s);
}

QWidget* Schools::buildDepartmentsTab() {
    auto* page = new QWidget;
    page->setObjectName(u"departmentsTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);

    // In a card, like the tables of the other tabs.
    auto* card = new Card(u"Departments"_s);
    card->setObjectName(u"departmentsCard"_s);
    // Owned by the screen and not by the table, since recompute() uses the model through its
    // member for as long as the screen lives.
    m_departments = new RecordTableModel(this);
    auto* table = new QTableView;
    setUpRecordTable(table, m_departments, u"departmentsTable"_s, u"Departments"_s, true);

    // The order of the pages matters: recompute() selects the table as index 0 and the empty state
    // as index 1.
    m_departmentStack = new QStackedWidget;
    m_departmentStack->addWidget(table);
    m_departmentStack->addWidget(
        new EmptyState(QIcon::fromTheme(u"user-group-properties"_s), u"No departments configured"_s,
                       u"Departments for this school will appear here."_s));
    card->body()->addWidget(m_departmentStack);
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

QWidget* Schools::buildClassesTab() {
    auto* page = new QWidget;
    page->setObjectName(u"classesStreamsTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    auto* row = new CardRow;
    column->addWidget(row);
    column->addStretch(1);

    // The model is passed as a reference to the member pointer, so the new model ends up in
    // m_classes or m_streams, where recompute() looks for it.
    const auto addCard = [row, this](const QString& title, const QString& name,
                                     RecordTableModel*& model) {
        auto* card = new Card(title);
        model = new RecordTableModel(this);
        auto* table = new QTableView;
        setUpRecordTable(table, model, name, title, true);
        card->body()->addWidget(table);
        row->addCard(card);
    };
    addCard(u"Classes"_s, u"classesTable"_s, m_classes);
    addCard(u"Streams"_s, u"streamsTable"_s, m_streams);
    return page;
}

// Reads the current school once and uses its id for the figures and tables below. The class and
// stream lists serve both the stat cards and the tables, so the numbers on top agree with the
// rows.
void Schools::recompute() {
    const Stores& stores = m_context.stores;
    const School current = m_context.school.school();
    const QList<SchoolClass> classes = classesOf(stores, current.id);
    const QList<Stream> streams = streamsOf(stores, current.id);

    m_schoolCount->setValue(QString::number(schools(stores).size()));
    m_campusCount->setValue(QString::number(campusesOf(stores, current.id).size()));
    m_campusCount->setSub(current.code);
    m_classCount->setValue(QString::number(classes.size()));
    m_classCount->setSub(QString::number(streams.size()) + u" streams"_s);
    m_yearCount->setValue(QString::number(academicYearsOf(stores, current.id).size()));

    fillSchoolCards();
    fillCalendar();

    const QList<Department> departments = departmentsOf(stores, current.id);
    m_departments->setRecords<Department>(
        departments,
        {
            textColumn<Department>(u"Department"_s, [](const Department& d) { return d.name; }),
            personColumn<Department>(u"Head of Department"_s,
                                     [](const Department& d) { return d.head; }),
            numberColumn<Department>(u"Staff"_s, [](const Department& d) { return d.staffCount; }),
        });
    m_departmentStack->setCurrentIndex(departments.isEmpty() ? 1 : 0);

    m_classes->setRecords<SchoolClass>(
        classes,
        {
            textColumn<SchoolClass>(u"Class"_s, [](const SchoolClass& c) { return c.name; }),
            textColumn<SchoolClass>(u"Level"_s, [](const SchoolClass& c) { return c.level; }),
            textColumn<SchoolClass>(u"Class Teacher"_s,
                                    [](const SchoolClass& c) { return c.classTeacher; }),
            numberColumn<SchoolClass>(u"Students"_s,
                                      [](const SchoolClass& c) { return c.students; }),
        });
    m_streams->setRecords<Stream>(
        streams,
        {
            textColumn<Stream>(u"Stream"_s, [](const Stream& s) { return s.name; }),
            textColumn<Stream>(u"Class Teacher"_s, [](const Stream& s) { return s.classTeacher; }),
            numberColumn<Stream>(u"Students"_s, [](const Stream& s) { return s.students; }),
        });
}

// Builds all cards anew, since a switch of school changes which one is marked as current and a
// card takes that flag only when it is created.
void Schools::fillSchoolCards() {
    clearLayout(m_schoolGrid);
    const QString currentId = m_context.school.school().id;
    constexpr int kColumns = 2;
    int index = 0;
    for (const School& school : schools(m_context.stores)) {
        auto* card = new SchoolCard(school, school.id == currentId);
        // The context decides: a signed-in user stays on their own school.
        connect(card, &SchoolCard::clicked, &m_context.school, &SchoolContext::setSchoolId);
        // Fills the grid from left to right, two to a row: the card with index 3 goes to row 3 / 2
        // = 1 and column 3 % 2 = 1.
        m_schoolGrid->addWidget(card, index / kColumns, index % kColumns);
        ++index;
    }
    // Both columns get the same stretch even if one has no card, so a single school does not
    // spread over the full width.
    for (int c = 0; c < kColumns; ++c)
        m_schoolGrid->setColumnStretch(c, 1);
}

void Schools::fillCalendar() {
    // Both lists are emptied first, because this runs on every recompute and would otherwise add
    // the same lines again.
    clearLayout(m_yearList);
    clearLayout(m_termList);
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    for (const AcademicYear& year : academicYearsOf(stores, schoolId)) {
        // A year has one of two badges, so one that is not current reads "Closed", even if it has
        // yet to begin. Terms below differ: one that is not current has no badge.
        auto* badge = year.isCurrent ? new Badge(u"Current"_s, BadgeVariant::Neutral)
                                     : new Badge(u"Closed"_s, BadgeVariant::Outline);
        // The empty detail makes calendarLine() leave out the second label, so a year shows its
        // number and badge alone.
        m_yearList->addWidget(calendarLine(QString::number(year.year), {}, {badge}));
    }
    for (const Term& term : termsOf(stores, schoolId)) {
        QList<Badge*> badges;
        if (term.isCurrent)
            badges.append(new Badge(u"Current"_s, BadgeVariant::Neutral));
        m_termList->addWidget(
            calendarLine(u"Term "_s + QString::number(term.number),
                         formatDate(term.startDate) + u" – "_s + formatDate(term.endDate), badges));
    }
}

} // namespace kitabora
