/*
 * Builds a scrolling page of three tables with summary counts and keeps them in step with the
 * local stores. recompute() is the centre: it settles the term, loads that term's assessments,
 * updates the counts, refills the choosers and then calls the three fill methods. Changing the
 * term runs all of it again, while the other two choosers refill only their own table. Locks and
 * unlocks change the stores first, are sent to the service, and return to the screen through a
 * refresh of the school context. The chosen ids are kept apart from the combo boxes so that a
 * selection survives a refill.
 */
#include "client/screens/academics/assessments.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/academics/assessmentlock.h"
#include "client/session/marksync.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/switch.h"
#include "client/widgets/tablecells.h"
#include "core/academics/marks.h"
#include "core/academics/subjects.h"
#include "core/access/access.h"
#include "core/people/staff.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Only the first character changes, so "midTerm" becomes "MidTerm"; empty text comes back as it
// is.
QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString number(double value) {
    // Fifteen significant digits drop trailing zeros and hide binary rounding: 40.0 gives "40",
    // 12.5 gives "12.5", and 0.1 + 0.2 gives "0.3".
    return QString::number(value, 'g', 15);
}

// Falls back to the id when no staff record matches, so the cell still identifies someone.
QString staffNameOr(const Stores& stores, const QString& id) {
    const std::optional<StaffMember> s = staffById(stores, id);
    return s ? s->name : id;
}

// The order of the pages matters: showTableOrEmpty() picks index 0 for the table and 1 for the
// empty state. The stack takes ownership of both.
QStackedWidget* tableOrEmpty(QTableView* table, EmptyState* empty) {
    auto* stack = new QStackedWidget;
    stack->addWidget(table);
    stack->addWidget(empty);
    return stack;
}

// The stack shows the table when it has rows, else the empty state, and is
// as tall as what it shows (a table as tall as its rows has a fixed height).
void showTableOrEmpty(QStackedWidget* stack, bool rows) {
    stack->setCurrentIndex(rows ? 0 : 1);
    const QWidget* shown = stack->currentWidget();
    // Equal minimum and maximum heights are how a fixed height is recognised: a table fixed at 240
    // makes the stack 240 high. The explicit height is needed because a stacked widget otherwise
    // sizes itself for its largest page, including the hidden one.
    stack->setFixedHeight(shown->minimumHeight() == shown->maximumHeight()
                              ? shown->maximumHeight()
                              : shown->sizeHint().height());
}

// The placeholder is visible only while no item is selected, that is, while the current index is
// -1.
QComboBox* choice(const QString& objectName, const QString& accessibleName,
                  const QString& placeholder = {}) {
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setAccessibleName(accessibleName);
    combo->setPlaceholderText(placeholder);
    combo->setMinimumWidth(200);
    return combo;
}

// A cell holding widgets, inset like the table's text.
QWidget* cellRow(std::initializer_list<QWidget*> widgets) {
    auto* cell = new QWidget;
    // Covers the cell's own text, which is there for width and for readers.
    cell->setAutoFillBackground(true);
    cell->setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    // The layout is already installed on the cell, so adding a widget also makes the cell its
    // parent. Deleting the cell then deletes what it holds.
    for (QWidget* w : widgets)
        row->addWidget(w);
    // Takes up the spare width, so the widgets stay together at the left.
    row->addStretch(1);
    return cell;
}

} // namespace

// Creates the widgets once; later updates only replace their contents. The signals are connected
// after the widgets exist, and the hook for data changes comes last because recompute() writes to
// nearly everything made here.
Assessments::Assessments(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"assessmentsScreen"_s);
    PageSkeleton page(this, u"Assessments"_s, u"Weights, locks and submissions"_s);
    m_header = page.header();
    m_term = choice(u"termChoice"_s, u"Term"_s);
    m_header->addAction(m_term);

    m_formalCount = page.addStat(u"statFormalAssessments"_s, u"Formal Assessments"_s,
                                 QIcon::fromTheme(u"view-list-details"_s));
    m_teacherCount = page.addStat(u"statTeacherCreated"_s, u"Teacher-Created"_s,
                                  QIcon::fromTheme(u"user-group-properties"_s));
    m_teacherCount->setSub(u"No approval needed"_s);
    m_lockedCount = page.addStat(u"statGloballyLocked"_s, u"Globally Locked"_s,
                                 QIcon::fromTheme(u"object-locked"_s));
    m_submissionCount = page.addStat(u"statTeacherSubmissions"_s, u"Teacher Submissions"_s,
                                     QIcon::fromTheme(u"document-send"_s));

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(PageSkeleton::kSpacing);

    // Formal assessments and their locks.
    auto* formal = new Card(u"Assessments"_s);
    formal->setObjectName(u"formalCard"_s);
    m_formalModel = new RecordTableModel(this);
    m_formalTable = new QTableView;
    setUpRecordTable(m_formalTable, m_formalModel, u"formalTable"_s, u"Assessments"_s, true);
    // The table and its empty state share one place in the card, and fillFormal() decides which of
    // them is seen. The other two cards follow the same pattern.
    m_formalStack = tableOrEmpty(
        m_formalTable,
        new EmptyState(QIcon::fromTheme(u"view-calendar"_s), u"No assessments this term"_s,
                       u"Assessments define the weights the results engine uses."_s));
    formal->body()->addWidget(m_formalStack);
    column->addWidget(formal);

    // Teacher-created assessments.
    auto* teacher = new Card(u"Teacher-Created Assessments"_s);
    teacher->setObjectName(u"teacherCreatedCard"_s);
    m_subject = choice(u"subjectFilter"_s, u"Subject filter"_s, u"Subject"_s);
    teacher->addHeaderWidget(m_subject);
    m_teacherModel = new RecordTableModel(this);
    m_teacherTable = new QTableView;
    setUpRecordTable(m_teacherTable, m_teacherModel, u"teacherCreatedTable"_s,
                     u"Teacher-Created Assessments"_s, true);
    m_teacherStack = tableOrEmpty(
        m_teacherTable,
        new EmptyState(QIcon::fromTheme(u"user-group-properties"_s),
                       u"No teacher-created assessments"_s,
                       u"Assessments teachers create for their own allocations appear here — "
                       u"they need no approval."_s));
    teacher->body()->addWidget(m_teacherStack);
    column->addWidget(teacher);

    // Submissions.
    auto* submissions = new Card(u"Teacher Submissions"_s);
    submissions->setObjectName(u"submissionsCard"_s);
    m_submissionAssessment =
        choice(u"submissionAssessment"_s, u"Assessment for submissions"_s, u"Select assessment"_s);
    submissions->addHeaderWidget(m_submissionAssessment);
    m_submissionModel = new RecordTableModel(this);
    m_submissionTable = new QTableView;
    setUpRecordTable(m_submissionTable, m_submissionModel, u"submissionsTable"_s,
                     u"Teacher Submissions"_s, true);
    m_submissionStack = tableOrEmpty(
        m_submissionTable,
        new EmptyState(QIcon::fromTheme(u"document-send"_s), u"No submissions yet"_s,
                       u"Teachers appear here once they submit marks for this assessment."_s));
    submissions->body()->addWidget(m_submissionStack);
    column->addWidget(submissions);
    // Keeps the cards at the top when together they are shorter than the viewport.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"assessmentsScroll"_s);
    // Lets the inner widget follow the viewport's width instead of staying at its own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    page.addContent(scroll, 1);

    connect(m_term, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_termId = m_term->itemData(index).toString();
        // The subject and the assessment were chosen for the previous term. Clearing them makes
        // recompute() select the first available entry of each for the new term.
        m_subjectId.clear();
        m_submissionAssessmentId.clear();
        recompute();
    });
    connect(m_subject, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 has no item data, so the stored id becomes an empty string.
        m_subjectId = m_subject->itemData(index).toString();
        fillTeacherCreated();
    });
    connect(m_submissionAssessment, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_submissionAssessmentId = m_submissionAssessment->itemData(index).toString();
        fillSubmissions();
    });
    page.recomputeOnChanges(m_context.school, [this] { recompute(); });
}

// Rebuilds the whole screen from the stores. The order matters: the term id must be settled before
// the assessments are loaded, and both assessment lists must be filled before the choosers that
// are built from them.
void Assessments::recompute() {
    const Stores& stores = m_context.stores;
    const School school = m_context.school.school();
    m_header->setDescription(u"Weights, locks and submissions — "_s + school.name);

    const QList<TermOption> terms = termOptions(stores, school.id);
    bool termKnown = false;
    for (const TermOption& t : terms)
        termKnown = termKnown || t.id == m_termId;
    // Keeps the user's term across refreshes, but falls back to the default when the id is not
    // among this school's terms, as on the first run, when it is still empty.
    if (!termKnown)
        m_termId = defaultTermId(stores, school.id);
    {
        // clear(), addItem() and setCurrentIndex() can each change the current index. Unblocked,
        // that would run the handler, wipe the stored selections and enter recompute() again from
        // within itself. The blocker ends with the scope.
        const QSignalBlocker block(m_term);
        m_term->clear();
        for (const TermOption& t : terms)
            m_term->addItem(t.label, t.id);
        m_term->setCurrentIndex(m_term->findData(m_termId));
    }

    m_formal = formalAssessments(stores, school.id, m_termId);
    m_teacher.clear();
    // An assessment counts as teacher-created when it has a creator. This list covers all
    // subjects; the subject filter is applied later, in fillTeacherCreated().
    for (const Assessment& a : assessments(stores, school.id, m_termId))
        if (a.createdBy)
            m_teacher.append(a);
    int locked = 0;
    QSet<QString> formalIds;
    for (const Assessment& a : std::as_const(m_formal)) {
        locked += a.isLocked ? 1 : 0;
        formalIds.insert(a.id);
    }
    int submitted = 0;
    // The submissions are read for the whole school, so the id set narrows them to this term's
    // formal assessments. The condition groups as (locked && contained) ? 1 : 0: with three locked
    // submissions, one of them for another term, the count is 2. Reopened submissions are left
    // out.
    for (const MarkSubmission& s : submissions(stores, school.id))
        submitted += s.status == u"locked" && formalIds.contains(s.assessmentId) ? 1 : 0;
    m_formalCount->setValue(QString::number(m_formal.size()));
    m_teacherCount->setValue(QString::number(m_teacher.size()));
    m_lockedCount->setValue(QString::number(locked));
    m_submissionCount->setValue(QString::number(submitted));

    fillFormal();

    // Subjects with a teacher-created assessment this term, in subject order.
    {
        QSet<QString> withTeacherWork;
        for (const Assessment& a : std::as_const(m_teacher))
            if (a.subjectId)
                withTeacherWork.insert(*a.subjectId);
        const QSignalBlocker block(m_subject);
        m_subject->clear();
        // Walking the school's subjects rather than the set gives a steady order, since a QSet has
        // none. Subjects without teacher-created work this term are not offered.
        for (const Subject& s : subjects(stores, school.id))
            if (withTeacherWork.contains(s.id))
                m_subject->addItem(s.name, s.id);
        // Keeps the chosen subject while it is still offered, else takes the first one, or an
        // empty id when there is none. With Maths and Physics offered and Physics stored, Physics
        // stays; once its last assessment goes, Maths is selected.
        if (m_subject->findData(m_subjectId) < 0)
            m_subjectId = m_subject->count() > 0 ? m_subject->itemData(0).toString() : QString();
        m_subject->setCurrentIndex(m_subject->findData(m_subjectId));
        // With nothing to filter by, the chooser is hidden.
        m_subject->setVisible(m_subject->count() > 0);
    }
    // Called directly because the blocker above kept the chooser's own handler from running.
    fillTeacherCreated();

    {
        const QSignalBlocker block(m_submissionAssessment);
        m_submissionAssessment->clear();
        for (const Assessment& a : std::as_const(m_formal))
            m_submissionAssessment->addItem(a.name, a.id);
        // Same rule as for the subject: a valid choice is kept, otherwise the first formal
        // assessment is taken, so the placeholder shows only when the term has none.
        if (m_submissionAssessment->findData(m_submissionAssessmentId) < 0)
            m_submissionAssessmentId = m_formal.isEmpty() ? QString() : m_formal.first().id;
        m_submissionAssessment->setCurrentIndex(
            m_submissionAssessment->findData(m_submissionAssessmentId));
    }
    fillSubmissions();
}

// Fills the model first and then lays a switch and a badge over each lock cell. The lock column
// also has text of its own, which the widgets cover.
void Assessments::fillFormal() {
    using A = Assessment;
    m_formalModel->setRecords<A>(
        m_formal,
        {
            textColumn<A>(u"Assessment"_s, [](const A& a) { return a.name; }),
            badgeColumn<A>(
                u"Type"_s, [](const A& a) { return capitalised(a.type); },
                [](const A&) { return BadgeVariant::Outline; }),
            numberColumn<A>(u"Weight"_s, [](const A& a) { return number(a.weight); }),
            numberColumn<A>(u"Max Score"_s, [](const A& a) { return number(a.maxScore); }),
            textColumn<A>(u"Global Lock"_s,
                          [](const A& a) { return a.isLocked ? u"Locked"_s : u"Open"_s; }),
        });
    const std::optional<AppUser> user = m_context.user.user();
    // Without this permission the switches stay visible but disabled, so the lock state can still
    // be read.
    const bool manages =
        can(m_context.stores, user ? &*user : nullptr, u"action:manage-assessments");
    for (int row = 0; row < m_formal.size(); ++row) {
        const Assessment& a = m_formal.at(row);
        auto* toggle = new Switch(u"Global lock for "_s + a.name);
        toggle->setObjectName(u"globalLock"_s);
        // The state is set before the signal is connected; the other way round, drawing a locked
        // row would itself call setLock().
        toggle->setChecked(a.isLocked);
        toggle->setEnabled(manages);
        auto* badge = new Badge(a.isLocked ? u"Locked"_s : u"Open"_s,
                                a.isLocked ? BadgeVariant::Destructive : BadgeVariant::Neutral);
        badge->setObjectName(u"lockBadge"_s);
        // Copied by value because the reference points into m_formal, which recompute() replaces.
        const QString id = a.id;
        connect(toggle, &Switch::toggled, this, [this, id](bool on) { setLock(id, on); });
        // Column 4 is the place of "Global Lock" in the list above, counted from 0, and must
        // change if a column is added or moved before it. The row pairs with the record at the
        // same position in m_formal. The view takes ownership of the cell widget.
        m_formalTable->setIndexWidget(m_formalModel->index(row, 4), cellRow({toggle, badge}));
    }
    showTableOrEmpty(m_formalStack, !m_formal.isEmpty());
}

// Filters the teacher-created assessments already loaded by recompute(), so changing the subject
// needs no new read of them from the store.
void Assessments::fillTeacherCreated() {
    m_teacherShown.clear();
    for (const Assessment& a : std::as_const(m_teacher))
        if (a.subjectId == m_subjectId)
            m_teacherShown.append(a);
    // Oldest first; an assessment without a date comes first.
    std::stable_sort(m_teacherShown.begin(), m_teacherShown.end(),
                     [](const Assessment& a, const Assessment& b) {
                         // The dates are compared as text, which follows the calendar only for a
                         // form that sorts that way, such as year, month, day. The stable sort
                         // keeps the loaded order for equal dates.
                         return a.date.value_or(QString()) < b.date.value_or(QString());
                     });
    using A = Assessment;
    RecordColumn<A> topic =
        textColumn<A>(u"Topic"_s, [](const A& a) { return a.topic ? *a.topic : u"—"_s; });
    topic.decoration = [](const A& a) -> QVariant {
        // An invalid QVariant means no icon, so only rows with a topic get the tag.
        return a.topic ? QVariant(QIcon::fromTheme(u"tag"_s)) : QVariant();
    };
    m_teacherModel->setRecords<A>(
        m_teacherShown,
        {
            textColumn<A>(u"Assessment"_s,
                          [](const A& a) -> QVariant {
                              return QString(a.name + u" · "_s + capitalised(a.type));
                          }),
            textColumn<A>(u"Stream"_s,
                          [this](const A& a) -> QVariant {
                              // There are three outcomes: no stream gives a dash, a known stream
                              // gives its name, and an id that matches no stream is shown as it
                              // is.
                              if (!a.streamId)
                                  return u"—"_s;
                              const std::optional<Stream> s =
                                  streamById(m_context.stores, *a.streamId);
                              return s ? s->name : *a.streamId;
                          }),
            textColumn<A>(u"Teacher"_s,
                          [this](const A& a) -> QVariant {
                              return a.createdBy ? staffNameOr(m_context.stores, *a.createdBy)
                                                 : u"—"_s;
                          }),
            textColumn<A>(u"Date"_s,
                          [](const A& a) { return a.date ? formatDate(*a.date) : u"—"_s; }),
            topic,
            badgeColumn<A>(
                u"Counts?"_s,
                [](const A& a) {
                    // Practice work shows no weight even if one is stored. A missing flag counts
                    // as false, so an assessment with weight 20 and no flag reads "Weight 20".
                    return a.practiceOnly.value_or(false)
                               ? u"Practice"_s
                               : QString(u"Weight "_s + number(a.weight));
                },
                [](const A& a) {
                    return a.practiceOnly.value_or(false) ? BadgeVariant::Outline
                                                          : BadgeVariant::Neutral;
                }),
        });
    showTableOrEmpty(m_teacherStack, !m_teacherShown.isEmpty());
}

// Lists the submissions for the chosen assessment and adds an Unlock button to the locked ones.
void Assessments::fillSubmissions() {
    const QString schoolId = m_context.school.school().id;
    // Without a chosen assessment the list is empty and the store is not asked.
    m_submissions = m_submissionAssessmentId.isEmpty()
                        ? QList<MarkSubmission>()
                        : submissions(m_context.stores, schoolId, m_submissionAssessmentId);
    using S = MarkSubmission;
    m_submissionModel->setRecords<S>(
        m_submissions,
        {
            textColumn<S>(u"Subject"_s,
                          [this](const S& s) -> QVariant {
                              const std::optional<Subject> subject =
                                  subjectById(m_context.stores, s.subjectId);
                              return subject ? subject->name : s.subjectId;
                          }),
            textColumn<S>(u"Stream"_s,
                          [this](const S& s) -> QVariant {
                              const std::optional<Stream> stream =
                                  streamById(m_context.stores, s.streamId);
                              return stream ? stream->name : s.streamId;
                          }),
            textColumn<S>(u"Teacher"_s,
                          [this](const S& s) { return staffNameOr(m_context.stores, s.staffId); }),
            textColumn<S>(u"Submitted"_s, [](const S& s) { return formatDate(s.submittedAt); }),
            badgeColumn<S>(
                u"Status"_s,
                [this](const S& s) -> QVariant {
                    if (s.status == u"locked")
                        return u"Locked"_s;
                    // The name is added only when unlockedBy matches a staff record. unlock() can
                    // also store a user id or a fixed word there, and a value that matches no
                    // staff member reads plainly as "Unlocked".
                    const std::optional<StaffMember> by =
                        s.unlockedBy ? staffById(m_context.stores, *s.unlockedBy) : std::nullopt;
                    return by ? QString(u"Unlocked by "_s + by->name) : u"Unlocked"_s;
                },
                [](const S& s) {
                    return s.status == u"locked" ? BadgeVariant::Destructive
                                                 : BadgeVariant::Outline;
                }),
            textColumn<S>(u""_s, [](const S&) { return QString(); }),
        });
    const std::optional<AppUser> user = m_context.user.user();
    // Without the permission no buttons are created at all, unlike the lock switches, which are
    // shown disabled.
    if (can(m_context.stores, user ? &*user : nullptr, u"action:unlock-assessment")) {
        for (int row = 0; row < m_submissions.size(); ++row) {
            const MarkSubmission& s = m_submissions.at(row);
            if (s.status != u"locked")
                continue;
            auto* button = new QPushButton(u"Unlock"_s);
            button->setObjectName(u"unlockSubmission"_s);
            button->setAccessibleName(u"Unlock"_s);
            button->setProperty("variant", u"outline"_s);
            // A copy, since m_submissions is replaced on the next fill while the button's handler
            // may still need the id.
            const QString id = s.id;
            connect(button, &QPushButton::clicked, this, [this, id] { unlock(id); });
            // Column 5 is the one with the empty heading at the end of the list above, kept for
            // this button. Reopened rows leave it blank.
            m_submissionTable->setIndexWidget(m_submissionModel->index(row, 5), cellRow({button}));
        }
    }
    showTableOrEmpty(m_submissionStack, !m_submissions.isEmpty());
}

// Checks the permission again because this method is public and can be called without going
// through a switch.
void Assessments::setLock(const QString& assessmentId, bool locked) {
    const std::optional<AppUser> user = m_context.user.user();
    if (!can(m_context.stores, user ? &*user : nullptr, u"action:manage-assessments"))
        return;
    // The callback runs when the service answers, perhaps after this screen has closed. It
    // therefore captures the toasts object and the flag, not the screen.
    Toasts& toasts = m_context.toasts;
    const bool sent = setAssessmentLock(m_context, assessmentId, locked, [&toasts, locked] {
        if (locked)
            toasts.success(u"Assessment locked school-wide"_s,
                           u"No teacher can enter or edit marks until it is unlocked."_s);
        else
            toasts.success(u"Assessment unlocked"_s,
                           u"Teachers without a submitted lock can enter marks again."_s);
    });
    // Shown at once; a refusal puts it back and says why.
    if (sent)
        m_context.school.refresh();
}

// Reopens the submission locally, sends the change, and fetches the mark sheet again once the
// service has accepted it.
void Assessments::unlock(const QString& submissionId) {
    const std::optional<AppUser> user = m_context.user.user();
    // The service refuses anyone else too; this keeps the button's promise honest.
    if (!user || !can(m_context.stores, &*user, u"action:unlock-assessment"))
        return;
    Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    // The record is copied out before the store changes, because its ids are needed later for the
    // sheet key.
    std::optional<MarkSubmission> target;
    for (const MarkSubmission& s : submissions(stores, schoolId))
        if (s.id == submissionId)
            target = s;
    // An unknown id or a submission that is already open ends here, so a repeated call sends
    // nothing more.
    if (!target || target->status != u"locked")
        return;
    // The staff id is preferred because the status column looks the value up among staff. A user
    // with no staff id but with id "u7" is recorded as "u7", and the fixed word is used only when
    // both are missing.
    const QString unlockedBy = user->staffId         ? *user->staffId
                               : !user->id.isEmpty() ? user->id
                                                     : u"principal"_s;
    // Must come before unlockSubmission(), or the snapshot would already contain the unlocked
    // state.
    StoreUndo undo = StoreUndo::of(stores.assessments.marks);
    unlockSubmission(stores, submissionId, unlockedBy);
    const SheetKey key{target->assessmentId, target->subjectId, target->streamId};
    // The callbacks below capture this pointer and copies of the ids instead of the screen, which
    // may be gone by the time they run.
    AppContext* context = &m_context;
    context->changes.send(
        {u"marks-unlock"_s,
         QJsonObject{{u"submissionId"_s, submissionId}},
         std::move(undo),
         u"Could not unlock the submission"_s,
         [context, schoolId, key](const QJsonObject&) {
             context->toasts.success(u"Submission unlocked"_s,
                                     u"The teacher can edit and resubmit these marks."_s);
             // Only the one sheet that was reopened is synchronised, named by its assessment,
             // subject and stream. The refresh waits for that to finish, and it runs whatever
             // result is reported.
             syncMarkSheets(context->api, context->stores, schoolId, {key}, &context->changes,
                            [context](bool) { context->school.refresh(); });
         },
         {}});
    // Shows the local unlock straight away; the refresh inside the callback follows later with the
    // synchronised marks.
    m_context.school.refresh();
}

} // namespace kitabora
