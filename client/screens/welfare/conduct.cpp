/*
 * Drives the conduct screen: stat cards, a class filter and three tabs, limited to the students
 * the acting user may see. recompute is the hub; it runs when the filter or the school data
 * changes, rebuilds m_view from the stores and hands it to the tabs. With no students in scope it
 * shows a notice instead and stops early. Searching in the register comes back through
 * updateIncidentSub, and choosing a student in the register or the trends goes to openStudent.
 */
#include "client/screens/welfare/conduct.h"

#include "client/frame/appcontext.h"
#include "client/screens/welfare/conductnotificationstab.h"
#include "client/screens/welfare/conductregistertab.h"
#include "client/screens/welfare/conductstudentdialog.h"
#include "client/screens/welfare/conducttrendstab.h"
#include "client/screens/welfare/studentconductpanel.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/statcard.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"
#include "core/welfare/conductsummary.h"

#include <QComboBox>
#include <QSet>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

Conduct::Conduct(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"conductScreen"_s);
    PageSkeleton page(this, u"Conduct"_s);
    m_header = page.header();
    m_class = new QComboBox;
    m_class->setObjectName(u"classFilter"_s);
    m_class->setAccessibleName(u"Class filter"_s);
    m_class->setMinimumWidth(180);
    m_header->addAction(m_class);

    m_incidents = page.addStat(u"statIncidents"_s, u"Incidents"_s, QIcon::fromTheme(u"flag-red"_s));
    m_merits = page.addStat(u"statMerits"_s, u"Merits"_s, QIcon::fromTheme(u"favorite"_s));
    m_involved = page.addStat(u"statStudentsInvolved"_s, u"Students involved"_s,
                              QIcon::fromTheme(u"user-group-properties"_s));
    m_pending = page.addStat(u"statNotificationsPending"_s, u"Notifications pending"_s,
                             QIcon::fromTheme(u"notifications"_s));
    m_merits->setSub(u"Awards, roles, commendations"_s);
    m_pending->setSub(u"Flagged but not sent"_s);

    m_tabs = page.addTabs(u"conductTabs"_s, u"Conduct"_s);
    m_register = new ConductRegisterTab;
    m_trends = new ConductTrendsTab;
    m_notifications = new ConductNotificationsTab(context);
    m_tabs->addTab(m_register, u"Register"_s);
    m_tabs->addTab(m_trends, u"Trends"_s);
    m_tabs->addTab(m_notifications, u"Notifications"_s);

    m_noScope = new Card;
    m_noScope->setObjectName(u"noScopeCard"_s);
    m_noScope->body()->addWidget(new EmptyState(
        QIcon::fromTheme(u"user-group-properties"_s), u"No students in your scope"_s,
        u"The conduct register covers the students you teach or are class teacher for."_s));
    page.addContent(m_noScope);

    // Connected after the widgets are built, because recompute uses them without null checks. It
    // takes no argument, so the index the signal carries is dropped.
    connect(m_class, &QComboBox::currentIndexChanged, this, &Conduct::recompute);
    connect(m_register, &ConductRegisterTab::searchChanged, this, &Conduct::updateIncidentSub);
    connect(m_register, &ConductRegisterTab::studentChosen, this, &Conduct::openStudent);
    connect(m_trends, &ConductTrendsTab::studentChosen, this, &Conduct::openStudent);
    page.recomputeOnChanges(context.school, [this] { recompute(); });
}

// Reloads the class list while keeping the choice by name, as positions may shift between schools
// or after an edit. It reads m_view.schoolId, so recompute has to set that first.
void Conduct::refillClasses() {
    const QString chosen = m_class->currentIndex() > 0 ? m_class->currentText() : QString();
    QStringList names;
    for (const SchoolClass& c : classesOf(m_context.stores, m_view.schoolId))
        names << c.name;
    // Clearing and refilling would otherwise emit currentIndexChanged, which calls recompute,
    // which calls this method again without end.
    const QSignalBlocker quiet(m_class);
    m_class->clear();
    m_class->addItem(u"All classes"_s);
    m_class->addItems(names);
    // "All classes" takes index 0, so a name at position 2 of names is item 3. A class that is
    // gone gives -1 + 1 = 0 and falls back to "All classes".
    m_class->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, int(names.indexOf(chosen)) + 1));
}

void Conduct::recompute() {
    const School school = m_context.school.school();
    const Stores& stores = m_context.stores;
    // Starting from a blank view means the early return below leaves no records or class name from
    // the previous run.
    m_view = {};
    m_view.schoolId = school.id;
    m_view.user = m_context.user.user();
    // Points into m_view.user, so that member must not be reassigned while this method still uses
    // the pointer.
    const AppUser* user = m_view.user ? &*m_view.user : nullptr;
    m_view.scope = studentsInConductScope(stores, user, school.id);
    for (const Student& s : std::as_const(m_view.scope))
        m_view.scopeIds.insert(s.id);

    const bool empty = m_view.scope.isEmpty();
    for (QWidget* w :
         QList<QWidget*>{m_class, m_incidents, m_merits, m_involved, m_pending, m_tabs})
        w->setVisible(!empty);
    m_noScope->setVisible(empty);
    const bool classTeacherView =
        user && user->role == u"teacher" && classTeacherStreamId(*user).has_value();
    m_header->setDescription(!empty && classTeacherView
                                 ? u"Discipline and merit — your class and the streams you teach"_s
                                 : u"Discipline and merit register — "_s + school.name);
    // The filter's items are not touched on this path, so the chosen class is still there if
    // students come back into scope.
    if (empty)
        return;

    // The class name is read after the refill, because the refill may have dropped the choice.
    // With "All classes" selected className stays empty.
    refillClasses();
    if (m_class->currentIndex() > 0)
        m_view.className = m_class->currentText();
    ConductFilter filter;
    filter.className = m_view.className;
    // The class goes into the query; the user's scope is applied here, record by record.
    for (const ConductRecord& r : conductRecords(stores, school.id, filter))
        if (m_view.inScope(r.studentId))
            m_view.records.append(r);

    int incidents = 0;
    int merits = 0;
    QSet<QString> involved;
    // Students are counted as involved through incidents alone. One student with two incidents and
    // a merit gives 2 incidents, 1 merit and 1 involved.
    for (const ConductRecord& r : std::as_const(m_view.records)) {
        if (r.kind == u"incident") {
            ++incidents;
            involved.insert(r.studentId);
        } else if (r.kind == u"merit") {
            ++merits;
        }
    }
    // Limited by school and scope but not by the class filter, so choosing a class leaves this
    // figure as it is.
    QList<ConductRecord> pending = pendingGuardianNotices(stores, school.id);
    pending.removeIf([this](const ConductRecord& r) { return !m_view.inScope(r.studentId); });

    m_incidents->setValue(QString::number(incidents));
    m_merits->setValue(QString::number(merits));
    m_involved->setValue(QString::number(involved.size()));
    m_involved->setSub(u"of "_s + QString::number(m_view.scope.size()) + u" in scope"_s);
    m_pending->setValue(QString::number(pending.size()));
    m_pending->setIconColour(pending.isEmpty()
                                 ? std::nullopt
                                 : std::optional<QColor>(themeColour(this, u"destructive"_s)));

    m_register->setView(m_view);
    // Has to follow setView, since it counts what the register tab lists.
    updateIncidentSub();
    m_trends->setView(m_view, conductSummary(stores, school.id, m_view.className));
    m_notifications->setView(m_view, pending);
}

// Counts open incidents among the records the search keeps, while the card's main figure ignores
// the search. With 5 incidents, of which the search keeps 2 and one of those is open, the card
// reads 5 with "1 still open".
void Conduct::updateIncidentSub() {
    int open = 0;
    for (const ConductRecord& r : m_register->searched())
        open += r.kind == u"incident" && r.status == u"open";
    m_incidents->setSub(QString::number(open) + u" still open"_s);
}

// Returns nothing when the student is out of scope, is not found in the school, or gets no panel.
// A returned dialog deletes itself on closing, so callers must not hold on to the pointer.
ConductStudentDialog* Conduct::openStudent(const QString& studentId) {
    if (!m_view.inScope(studentId))
        return nullptr;
    const std::optional<Student> student =
        studentById(m_context.stores, m_view.schoolId, studentId);
    if (!student)
        return nullptr;
    // One dialog at a time; a double click must not open the same one twice.
    for (ConductStudentDialog* open : findChildren<ConductStudentDialog*>()) {
        // A closed dialog is deleted later, from the event loop, so it can still turn up among the
        // children; the visibility test keeps it from being returned.
        if (open->isVisible() && open->studentId() == studentId)
            return open;
        open->close();
    }
    StudentConductPanel* panel = StudentConductPanel::create(m_context, *student);
    if (!panel)
        return nullptr;
    // The dialog is made a child of this screen so that findChildren above finds it on the next
    // call.
    auto* dialog = new ConductStudentDialog(panel, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace kitabora
