/*
 * Lets a teacher pick an allocation, term and assessment, type scores for that sheet, save them as
 * a draft and submit them for locking. Changed school data or a changed select leads through the
 * lists and selects to applySelection, which fills the model and fetches marks and lock state as a
 * pair. Handlers change the member state first and then call updateView, which derives the visible
 * page, banner, footer and enabled controls from it. A generation counter drops late fetch
 * replies, and a busy flag keeps saving and submitting from overlapping. A successful save or
 * submission ends in a sync and a school refresh, which brings the flow back to its start.
 */
#include "client/screens/marks/markentryscreen.h"

#include "client/api/apiclient.h"
#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/marks/markdialogs.h"
#include "client/screens/marks/marksheetmodel.h"
#include "client/screens/marks/marksheetview.h"
#include "client/session/marksync.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/alert.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/loadingplaceholder.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "core/academics/grading.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/stores.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonArray>
#include <QMessageBox>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString staffName(const Stores& stores, const QString& id) {
    // An id with no staff record is shown as it is, so the audit trail still says something about
    // who made the entry.
    const std::optional<StaffMember> s = staffById(stores, id);
    return s ? s->name : id;
}

// A message followed by more text: one full stop between them, however the
// message ends.
QString sentence(const QString& message) {
    // The full stop is taken off, not added: the caller must follow with its own. "Timed out." and
    // "Timed out" both become "Timed out", and the caller's ". Nothing has been changed."
    // completes either.
    return message.endsWith(u'.') ? message.chopped(1) : message;
}

QComboBox* choice(const QString& objectName, const QString& accessibleName,
                  const QString& placeholder = {}) {
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setAccessibleName(accessibleName);
    combo->setPlaceholderText(placeholder);
    combo->setMinimumWidth(220);
    // The width does not follow the longest item, so a long subject or assessment name cannot push
    // the other selects aside; 220 pixels is the floor.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QString assessmentLabel(const Assessment& a) {
    // With scoreText giving "30" and "15", a weighted assessment reads "Name (/30, weight 15)" and
    // a practice one "Name (/30, practice)". An unset practiceOnly counts as weighted.
    return a.name + u" (/"_s + scoreText(a.maxScore) + u", "_s +
           (a.practiceOnly.value_or(false) ? u"practice"_s : u"weight "_s + scoreText(a.weight)) +
           u')';
}

} // namespace

MarkEntryScreen::MarkEntryScreen(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"markEntryScreen"_s);
    PageSkeleton page(this, u"Mark Entry"_s, u"Enter scores for your teaching allocations"_s);
    m_header = page.header();

    m_page = new QStackedWidget;
    m_page->setObjectName(u"markEntryPage"_s);
    auto* none =
        new EmptyState(QIcon::fromTheme(u"view-list-details"_s), u"No teaching allocations"_s,
                       u"Mark entry follows teaching allocations. Your account has none "
                       u"in this school."_s);
    none->setObjectName(u"noAllocations"_s);
    // This is page 0 and the content added near the end is page 1. recompute switches between them
    // by number, so the order of the two addWidget calls matters.
    m_page->addWidget(none);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Selection.
    auto* selection = new Card;
    selection->setObjectName(u"selectionCard"_s);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    m_allocation =
        choice(u"allocationChoice"_s, u"Teaching allocation"_s, u"Select subject and stream"_s);
    m_term = choice(u"termChoice"_s, u"Term"_s);
    m_assessment = choice(u"assessmentChoice"_s, u"Assessment"_s, u"Select assessment"_s);
    choices->addWidget(m_allocation, 1);
    choices->addWidget(m_term, 1);
    choices->addWidget(m_assessment, 1);
    selection->body()->addLayout(choices);
    column->addWidget(selection);

    // Practice-only note.
    m_practice = new QWidget;
    m_practice->setObjectName(u"practiceNote"_s);
    auto* practice = new QHBoxLayout(m_practice);
    practice->setContentsMargins(0, 0, 0, 0);
    practice->addWidget(new Badge(u"Practice-only"_s, BadgeVariant::Outline));
    auto* practiceText = new QLabel(u"Marks feed the diagnostics views but never the weighted "
                                    u"term total or positions."_s);
    practiceText->setProperty("muted", true);
    practice->addWidget(practiceText, 1);
    column->addWidget(m_practice);

    // Lock banner.
    m_banner = new QFrame;
    m_banner->setObjectName(u"lockBanner"_s);
    m_banner->setFrameShape(QFrame::StyledPanel);
    auto* banner = new QHBoxLayout(m_banner);
    auto* lockIcon = new QLabel;
    lockIcon->setPixmap(QIcon::fromTheme(u"object-locked"_s).pixmap(20, 20));
    banner->addWidget(lockIcon, 0, Qt::AlignTop);
    auto* bannerText = new QVBoxLayout;
    m_bannerTitle = new QLabel;
    m_bannerTitle->setObjectName(u"lockBannerTitle"_s);
    QFont bold = m_bannerTitle->font();
    bold.setBold(true);
    m_bannerTitle->setFont(bold);
    m_bannerDetail = new QLabel;
    m_bannerDetail->setObjectName(u"lockBannerDetail"_s);
    m_bannerDetail->setProperty("muted", true);
    m_bannerDetail->setWordWrap(true);
    bannerText->addWidget(m_bannerTitle);
    bannerText->addWidget(m_bannerDetail);
    banner->addLayout(bannerText, 1);
    // The rule names the frame by its object name, so the border is drawn on the frame and not on
    // the labels inside it. Renaming the object means changing this selector too.
    m_banner->setStyleSheet(u"#lockBanner { border: 1px solid #fca5a5; border-radius: 8px; "
                            u"background: transparent; }"_s);
    column->addWidget(m_banner);

    // The sheet.
    m_sheetCard = new Card;
    m_sheetCard->setObjectName(u"sheetCard"_s);
    m_sheetStack = new QStackedWidget;
    m_sheetStack->setObjectName(u"sheetStack"_s);
    m_noAssessments =
        new EmptyState(QIcon::fromTheme(u"view-calendar"_s), u"No assessments this term"_s,
                       u"Ask the principal to create assessments for this term."_s);
    m_noStudents = new EmptyState(QIcon::fromTheme(u"im-user"_s), u"No students in this stream"_s,
                                  u"The roster for this stream is empty."_s);
    auto* retry = new QPushButton(u"Try again"_s);
    retry->setObjectName(u"retryFetch"_s);
    retry->setProperty("variant", u"outline"_s);
    // A retry repeats the fetch for the current sheet and leaves the lists and the typed marks
    // alone.
    connect(retry, &QPushButton::clicked, this, &MarkEntryScreen::reload);
    m_loadFailed = new EmptyState(QIcon::fromTheme(u"dialog-warning"_s),
                                  u"Could not load this mark sheet"_s, {}, retry);
    m_loadFailed->setObjectName(u"loadFailed"_s);
    m_loading = new LoadingPlaceholder(u"Loading the mark sheet"_s);
    // The model has to exist before the view, which is built on it.
    m_model = new MarkSheetModel(this);
    m_table = new MarkSheetView(m_model);
    // These pages are chosen by pointer in updateView, so unlike the outer stack their order
    // carries no meaning.
    m_sheetStack->addWidget(m_noAssessments);
    m_sheetStack->addWidget(m_noStudents);
    m_sheetStack->addWidget(m_loadFailed);
    m_sheetStack->addWidget(m_loading);
    m_sheetStack->addWidget(m_table);
    m_sheetCard->body()->addWidget(m_sheetStack, 1);
    column->addWidget(m_sheetCard, 1);

    m_notSaved = new Alert;
    m_notSaved->setObjectName(u"notSaved"_s);
    column->addWidget(m_notSaved);

    // Footer.
    m_footer = new QWidget;
    m_footer->setObjectName(u"sheetFooter"_s);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    m_count = new QLabel;
    m_count->setObjectName(u"scoresEntered"_s);
    m_count->setProperty("muted", true);
    footer->addWidget(m_count, 1);
    m_save = new QPushButton(QIcon::fromTheme(u"document-save"_s), u"Save Draft"_s);
    m_save->setObjectName(u"saveDraft"_s);
    m_save->setAccessibleName(u"Save Draft"_s);
    m_save->setProperty("variant", u"outline"_s);
    m_submit = new QPushButton(QIcon::fromTheme(u"document-send"_s), u"Submit && Lock"_s);
    m_submit->setObjectName(u"submitAndLock"_s);
    m_submit->setAccessibleName(u"Submit & Lock"_s);
    m_submit->setProperty("variant", u"primary"_s);
    footer->addWidget(m_save);
    footer->addWidget(m_submit);
    column->addWidget(m_footer);

    m_page->addWidget(content);
    page.addContent(m_page, 1);

    connect(m_save, &QPushButton::clicked, this, &MarkEntryScreen::saveDraft);
    // The footer button only opens the question; the requests start in submit, once the dialog's
    // own button is pressed.
    connect(m_submit, &QPushButton::clicked, this, [this] { confirmSubmit(); });
    // currentIndexChanged also fires when code changes the index, not just the user. That is why
    // syncChoices blocks the signals of all three selects while it refills them.
    connect(m_allocation, &QComboBox::currentIndexChanged, this,
            &MarkEntryScreen::chooseAllocation);
    connect(m_term, &QComboBox::currentIndexChanged, this, &MarkEntryScreen::chooseTerm);
    connect(m_assessment, &QComboBox::currentIndexChanged, this,
            &MarkEntryScreen::chooseAssessment);
    // Edits reach the footer count and the buttons through this signal, so the model needs no
    // knowledge of the screen.
    connect(m_model, &MarkSheetModel::summaryChanged, this, &MarkEntryScreen::updateView);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == m_model->auditColumn())
            openAuditTrail(index.row());
    });
    // The activated signal brings the keyboard to the audit column, where Enter opens the same
    // trail as a click.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (index.column() == m_model->auditColumn())
            openAuditTrail(index.row());
    });
    // This comes last because recompute works on the header, the stacks, the selects and the
    // model, which must all be built before it can run.
    page.recomputeOnChanges(m_context.school, [this] { recompute(); });
}

std::optional<TeachingAllocation> MarkEntryScreen::chosenAllocation() const {
    // The choice is held as an id and looked up anew, so an allocation that has left the list
    // gives nullopt. recompute relies on that to notice a choice that no longer exists.
    for (const TeachingAllocation& a : m_allocations)
        if (a.id == m_allocationId)
            return a;
    return std::nullopt;
}

std::optional<Assessment> MarkEntryScreen::chosenAssessment() const {
    for (const Assessment& a : m_assessments)
        if (a.id == m_assessmentId)
            return a;
    return std::nullopt;
}

// A sheet needs both choices. The subject and stream come from the allocation and the assessment
// adds its id; with either missing there is no key, and fetching, saving and submitting are held
// back.
std::optional<SheetKey> MarkEntryScreen::currentKey() const {
    const std::optional<TeachingAllocation> allocation = chosenAllocation();
    const std::optional<Assessment> assessment = chosenAssessment();
    if (!allocation || !assessment)
        return std::nullopt;
    return SheetKey{assessment->id, allocation->subjectId, allocation->streamId};
}

bool MarkEntryScreen::locked() const {
    if (!currentKey())
        return false;
    // A sheet counts as locked until its lock state has arrived, so nothing can be typed or sent
    // on a guess. Without a sheet the answer is false, and callers that write check the key
    // separately.
    return !m_lockReceived || m_lockedByService;
}

// The school's data is new: the lists are read again, the choices kept where
// they still exist, and the sheet fetched again.
void MarkEntryScreen::recompute() {
    const Stores& stores = m_context.stores;
    const School school = m_context.school.school();
    const std::optional<AppUser> user = m_context.user.user();
    // A user without a staff id gets an empty id and so no allocations, which leads to the empty
    // page below.
    m_staffId = user && user->staffId ? *user->staffId : QString();
    m_allocations = m_staffId.isEmpty() ? QList<TeachingAllocation>()
                                        : allocationsOfStaff(stores, school.id, m_staffId);
    if (m_allocations.isEmpty()) {
        m_header->setDescription(u"Enter scores for your teaching allocations"_s);
        m_page->setCurrentIndex(0);
        m_allocationId.clear();
        m_assessments.clear();
        m_assessmentId.clear();
        // Raising the counter makes replies still under way stale. They will return early and
        // never clear m_fetching, so it is cleared here.
        ++m_fetchGeneration;
        m_fetching = false;
        return;
    }
    m_header->setDescription(u"Your allocations only — "_s + school.name);
    m_page->setCurrentIndex(1);
    // The earlier choice stays if it is still in the new list; otherwise the first allocation is
    // taken. The list is not empty at this point.
    if (!chosenAllocation())
        m_allocationId = m_allocations.first().id;
    bool termKnown = false;
    for (const TermOption& t : termOptions(stores, school.id))
        termKnown = termKnown || t.id == m_termId;
    // A term that has vanished, or was never chosen, gives way to the current one. If the school
    // has no current term the id is empty, and fillAssessments then yields an empty list.
    if (!termKnown)
        m_termId = currentTermId(stores, school.id).value_or(QString());
    // The order matters: the assessments depend on the allocation and term settled above, the
    // selects show the resulting ids, and applySelection builds the sheet from them. Passing true
    // keeps typed marks through a refresh as long as the sheet is still the same.
    fillAssessments();
    syncChoices();
    applySelection(true);
}

void MarkEntryScreen::fillAssessments() {
    const std::optional<TeachingAllocation> allocation = chosenAllocation();
    m_assessments =
        allocation && !m_termId.isEmpty()
            ? assessmentsForAllocation(m_context.stores, m_context.school.school().id, m_termId,
                                       allocation->subjectId, allocation->streamId)
            : QList<Assessment>();
    // An assessment still in the list stays chosen, so switching to another stream can keep the
    // same one. Otherwise the first is taken, or an empty id when there are none.
    if (!chosenAssessment())
        m_assessmentId = m_assessments.isEmpty() ? QString() : m_assessments.first().id;
}

// The selects show the chosen items; they announce nothing while refilled.
void MarkEntryScreen::syncChoices() {
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    // Without the blockers, clear() would set the index to -1 and run the choose handlers with an
    // empty id, which would refill the selects again from inside this refill.
    const QSignalBlocker a(m_allocation);
    const QSignalBlocker t(m_term);
    const QSignalBlocker s(m_assessment);
    m_allocation->clear();
    for (const TeachingAllocation& al : m_allocations) {
        const std::optional<Subject> subject = subjectById(stores, al.subjectId);
        const std::optional<Stream> stream = streamById(stores, al.streamId);
        m_allocation->addItem((subject ? subject->name : al.subjectId) + u" — "_s +
                                  (stream ? stream->name : al.streamId),
                              al.id);
    }
    // findData gives -1 for an id that is not listed, which leaves the select without a current
    // item and shows its placeholder, if it has one.
    m_allocation->setCurrentIndex(m_allocation->findData(m_allocationId));
    m_term->clear();
    for (const TermOption& o : termOptions(stores, schoolId))
        m_term->addItem(o.label, o.id);
    m_term->setCurrentIndex(m_term->findData(m_termId));
    m_assessment->clear();
    for (const Assessment& as : m_assessments)
        m_assessment->addItem(assessmentLabel(as), as.id);
    m_assessment->setCurrentIndex(m_assessment->findData(m_assessmentId));
}

void MarkEntryScreen::whenDiscardable(std::function<void()> apply, std::function<void()> revert) {
    // With nothing unsaved the change goes through at once. Otherwise the three steps are put the
    // select back, ask, and apply the change only if the marks are discarded.
    if (!m_model->unsaved()) {
        apply();
        return;
    }
    // The select has already moved to the new item when its handler runs. It is set back before
    // asking, so it names the sheet on screen while the question is open and needs no further work
    // if the user keeps editing.
    revert();
    auto* ask = new QMessageBox(QMessageBox::Question, u"Discard unsaved marks?"_s,
                                u"The marks you typed on this sheet have not been saved. "
                                u"Discard them?"_s,
                                QMessageBox::NoButton, this);
    ask->setObjectName(u"discardUnsaved"_s);
    QPushButton* keep = ask->addButton(u"Keep editing"_s, QMessageBox::RejectRole);
    keep->setObjectName(u"keepUnsaved"_s);
    QPushButton* discard = ask->addButton(u"Discard marks"_s, QMessageBox::DestructiveRole);
    discard->setObjectName(u"discardMarks"_s);
    // Enter keeps the marks, so a hasty key press loses nothing.
    ask->setDefaultButton(keep);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns before the question is answered, so the action is moved into this connection,
    // and what it captures must be held by value. The edits are cleared first, so the model no
    // longer reports unsaved marks when the action changes the sheet.
    connect(discard, &QPushButton::clicked, this, [this, apply = std::move(apply)] {
        m_model->clearEdits();
        apply();
    });
    ask->open();
}

void MarkEntryScreen::chooseAllocation(int index) {
    // The id is read now and carried in the action, not the index: the select may be refilled
    // before the user answers, and the same index could then mean another item.
    const QString id = m_allocation->itemData(index).toString();
    whenDiscardable(
        [this, id] {
            m_allocationId = id;
            fillAssessments();
            syncChoices();
            applySelection(false);
        },
        [this] { syncChoices(); });
}

void MarkEntryScreen::chooseTerm(int index) {
    const QString id = m_term->itemData(index).toString();
    whenDiscardable(
        [this, id] {
            m_termId = id;
            // A new term starts at its first assessment, so the old id is dropped before the list
            // is filled. chooseAllocation leaves the id alone and keeps the assessment where it
            // also applies.
            m_assessmentId.clear();
            fillAssessments();
            syncChoices();
            applySelection(false);
        },
        [this] { syncChoices(); });
}

void MarkEntryScreen::chooseAssessment(int index) {
    const QString id = m_assessment->itemData(index).toString();
    whenDiscardable(
        [this, id] {
            // The list of assessments depends on allocation and term only, so it is not read again
            // here.
            m_assessmentId = id;
            syncChoices();
            applySelection(false);
        },
        [this] { syncChoices(); });
}

// Puts the chosen sheet in the model (a new sheet starts empty and locked
// until its lock state arrives) and fetches it.
void MarkEntryScreen::applySelection(bool keepEdits) {
    const std::optional<SheetKey> key = currentKey();
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    QList<SheetStudent> roster;
    QList<EntryColumn> columns;
    QList<SubjectPaper> papers;
    // This maximum stands only while no sheet is chosen; the assessment's own maximum replaces it
    // below.
    double maximum = 100;
    if (key) {
        const std::optional<Stream> stream = streamById(stores, key->streamId);
        // The roster is looked up by the stream's name, while the key holds its id, so the stream
        // has to be resolved first.
        for (const Student& s : streamRoster(stores, schoolId, stream ? stream->name : QString()))
            roster.append({s.id, s.name, s.admissionNo});
        // The assessment has a value here, because a key cannot be made without one.
        const Assessment assessment = *chosenAssessment();
        papers = papersFor(stores, schoolId, key->subjectId, assessment);
        columns = entryColumns(papers, assessment);
        maximum = assessment.maxScore;
    }
    // The shape is a fingerprint of the rows and columns. Students s1 and s2 with one column
    // "Score" out of 100, written as "100", give "s1", "s2", "Score/100"; a new student, a changed
    // order or another maximum makes it differ.
    QStringList shape;
    for (const SheetStudent& s : roster)
        shape.append(s.id);
    for (const EntryColumn& c : columns)
        shape.append(c.label + u'/' + scoreText(c.maximum));

    // A refresh that finds the same key and shape skips this block, and the marks being typed
    // survive. A change made in a select passes false and always sets the model anew.
    if (key != m_sheetKey || shape != m_sheetShape || !keepEdits) {
        const bool sameSheet = key == m_sheetKey;
        m_sheetKey = key;
        m_sheetShape = shape;
        // Lock state, submission and error text belong to one sheet. Another sheet starts without
        // them, which makes locked() true until its fetch ends; a mere change of shape keeps them.
        if (!sameSheet) {
            m_lockReceived = false;
            m_lockedByService = false;
            m_submission.reset();
            m_errorText.clear();
        }
        // The model gets a way to look up grades rather than a finished table. The stores are read
        // at each call, so a grade follows the boundaries they hold at that moment.
        m_model->setSheet(roster, columns, papers, maximum, [this, schoolId](double percent) {
            return gradeFor(m_context.stores, schoolId, percent).grade;
        });
    }
    if (key)
        fetch();
    else {
        // With no sheet there is nothing to fetch, but a reply for the previous one may still be
        // coming. The new number makes it stale.
        ++m_fetchGeneration;
        m_fetching = false;
    }
    updateView();
}

void MarkEntryScreen::reload() {
    // fetch clears the last error, so after a failed load the view drawn next shows the loading
    // page again.
    if (currentKey())
        fetch();
    updateView();
}

// Both fetches of the sheet; only the latest pair is applied.
void MarkEntryScreen::fetch() {
    // The caller must have checked that a sheet is chosen; the key is taken without a test.
    const SheetKey key = *currentKey();
    // If request 4 is under way and another sheet is chosen, the counter becomes 5, and the
    // replies of 4 find 4 != 5 and change nothing. m_lockReceived is not reset here, so a sheet
    // already loaded stays on screen while it is fetched again.
    const quint64 generation = ++m_fetchGeneration;
    m_fetching = true;
    m_fetchError.reset();
    struct Pending {
        std::optional<QJsonArray> marks;
        std::optional<QJsonObject> lock;
        bool failed = false;
    };
    // The two replies come later and in either order, so what has arrived is kept in an object
    // that both callbacks share and that lives as long as they do.
    auto pending = std::make_shared<Pending>();
    auto settle = [this, generation, pending](const ApiResult& result) {
        // Either the pair is out of date or its other half has already failed and been reported,
        // so one fetch reports at most one error.
        if (generation != m_fetchGeneration || pending->failed)
            return;
        if (!result.ok()) {
            pending->failed = true;
            m_fetching = false;
            m_fetchError = result.errorMessage();
            // After a failure the lock state counts as unknown again, which locks the sheet even
            // if an earlier fetch had opened it.
            m_lockReceived = false;
            updateView();
            return;
        }
        // The first of two good replies stops here; the second finds both parts present and
        // applies them together, so marks are never put in the model without their lock state.
        if (!pending->marks || !pending->lock)
            return;
        QList<Mark> marks;
        for (const QJsonValue& v : std::as_const(*pending->marks))
            marks.append(fromJson<Mark>(v.toObject()));
        m_fetching = false;
        m_lockReceived = true;
        m_lockedByService = pending->lock->value(u"locked"_s).toBool();
        const QJsonValue submission = pending->lock->value(u"submission"_s);
        // A missing or null submission gives nullopt, which also removes one left from an earlier
        // fetch.
        m_submission = submission.isObject()
                           ? std::optional(fromJson<MarkSubmission>(submission.toObject()))
                           : std::nullopt;
        m_model->setServerMarks(marks);
        updateView();
    };
    // The marks are asked for by assessment and subject, the lock state by stream as well.
    m_context.api.apiGet(
        this, u"/api/marks"_s,
        QueryParams{{u"assessmentId"_s, key.assessmentId}, {u"subjectId"_s, key.subjectId}},
        [pending, settle](const ApiResult& r) {
            // The part is stored before settle runs, because settle decides by what is present
            // whether the pair is complete.
            if (r.ok())
                pending->marks = r.value.toArray();
            settle(r);
        });
    m_context.api.apiGet(this, u"/api/marks/lock-state"_s,
                         QueryParams{{u"assessmentId"_s, key.assessmentId},
                                     {u"subjectId"_s, key.subjectId},
                                     {u"streamId"_s, key.streamId}},
                         [pending, settle](const ApiResult& r) {
                             if (r.ok())
                                 pending->lock = r.value.toObject();
                             settle(r);
                         });
}

QString MarkEntryScreen::sheetState() const {
    // The order of the tests decides. Missing assessments and an empty roster come before any
    // fetch result, and the error comes before the lock state, because a failed fetch also clears
    // m_lockReceived and would otherwise be shown as loading.
    if (!chosenAssessment())
        return u"noAssessments"_s;
    if (m_model->rowCount() == 0)
        return u"noStudents"_s;
    if (m_fetchError)
        return u"loadFailed"_s;
    if (!m_lockReceived)
        return u"loading"_s;
    return u"sheet"_s;
}

QString MarkEntryScreen::footerText() const {
    // With 12 of 30 students scored and edits pending during a write, this reads "12/30 scores
    // entered · unsaved changes · saving…". The last part appears for a submission as well as for
    // a draft.
    QString text = QString::number(m_model->enteredCount()) + u'/' +
                   QString::number(m_model->rowCount()) + u" scores entered"_s;
    if (m_model->unsaved())
        text += u" · unsaved changes"_s;
    if (m_busy != Busy::None)
        text += u" · saving…"_s;
    return text;
}

QString MarkEntryScreen::bannerText() const {
    // isVisibleTo asks whether the banner would show if this screen were shown, so the text is
    // right even while the screen itself is hidden.
    return m_banner->isVisibleTo(this) ? m_bannerTitle->text() + u'\n' + m_bannerDetail->text()
                                       : QString();
}

void MarkEntryScreen::updateView() {
    // Everything visible is derived anew from the members, so calling this again does no harm and
    // callers need not say what changed.
    const std::optional<Assessment> assessment = chosenAssessment();
    const bool isLocked = locked();
    const bool idle = m_busy == Busy::None;
    m_model->setLocked(isLocked);

    m_practice->setVisible(assessment && assessment->practiceOnly.value_or(false));

    // The banner speaks of a lock the service reported, not of one still
    // being asked about.
    const bool showBanner = assessment && m_lockReceived && m_lockedByService;
    m_banner->setVisible(showBanner);
    if (showBanner) {
        // The assessment is read from the stores, because the copy in m_assessments dates from the
        // last time the list was filled. Its own lock flag tells a school-wide lock from one made
        // by submitting.
        const std::optional<Assessment> stored = assessmentById(m_context.stores, assessment->id);
        m_bannerTitle->setText(stored && stored->isLocked
                                   ? u"This assessment is locked school-wide by the principal."_s
                                   : u"You submitted this assessment — entry is locked."_s);
        // The submission time is left out when the service sent no submission, as can be the case
        // with a lock that came from elsewhere.
        m_bannerDetail->setText(
            (m_submission ? u"Submitted "_s + displayDateTime(m_submission->submittedAt) + u". "_s
                          : QString()) +
            u"Marks are read-only until a principal unlocks it."_s);
    }

    const QString state = sheetState();
    if (state == u"noAssessments")
        m_sheetStack->setCurrentWidget(m_noAssessments);
    else if (state == u"noStudents")
        m_sheetStack->setCurrentWidget(m_noStudents);
    else if (state == u"loadFailed") {
        // The error has a value in this state, since sheetState names it only when one is set.
        m_loadFailed->setTexts(u"Could not load this mark sheet"_s,
                               sentence(*m_fetchError) + u". Nothing has been changed."_s);
        m_sheetStack->setCurrentWidget(m_loadFailed);
    } else if (state == u"loading")
        m_sheetStack->setCurrentWidget(m_loading);
    else
        m_sheetStack->setCurrentWidget(m_table);

    m_notSaved->setVisible(!m_errorText.isEmpty());
    if (!m_errorText.isEmpty())
        m_notSaved->setContent(u"Not saved"_s,
                               m_errorText +
                                   u" Your entries are still on screen — fix the problem and try "
                                   u"again."_s);

    m_footer->setVisible(assessment && m_model->rowCount() > 0);
    m_count->setText(footerText());
    const bool valid = m_model->invalidCount() == 0;
    // Saving needs unsaved edits, submitting does not: a draft saved earlier can be submitted as
    // it stands. A single invalid score blocks both.
    m_save->setEnabled(!isLocked && valid && m_model->unsaved() && idle);
    m_submit->setEnabled(!isLocked && valid && idle);
    m_save->setText(m_busy == Busy::Save ? u"Saving…"_s : u"Save Draft"_s);
    m_submit->setText(m_busy == Busy::Submit ? u"Submitting…"_s : u"Submit && Lock"_s);
    // A save on its way belongs to the sheet on screen.
    m_allocation->setEnabled(idle);
    m_term->setEnabled(idle);
    m_assessment->setEnabled(idle);
    // An open confirmation follows the same flag, so its buttons wait during the requests and come
    // back afterwards.
    if (m_confirmation)
        m_confirmation->setBusy(!idle);
}

QJsonObject MarkEntryScreen::sheetBody(const SheetKey& key) const {
    // These three fields name the sheet in both requests. Saving adds the entries to them; the
    // submit request sends them alone.
    return {{u"assessmentId"_s, key.assessmentId},
            {u"subjectId"_s, key.subjectId},
            {u"streamId"_s, key.streamId}};
}

namespace {

QJsonArray entriesJson(const QList<MarkEntry>& entries) {
    QJsonArray out;
    for (const MarkEntry& e : entries) {
        QJsonObject item{{u"studentId"_s, e.studentId}, {u"score"_s, e.score}};
        // The paper code is sent only for an entry that has one; a sheet with a single score
        // leaves the key out instead of sending an empty value.
        if (e.paperCode)
            item.insert(u"paperCode"_s, *e.paperCode);
        out.append(item);
    }
    return out;
}

} // namespace

void MarkEntryScreen::saveDraft() {
    const std::optional<SheetKey> key = currentKey();
    // The conditions of the Save button are tested again, so a call that does not come through the
    // button is held to the same rules.
    if (!key || locked() || m_busy != Busy::None || m_model->invalidCount() > 0 ||
        !m_model->unsaved())
        return;
    // The flag is set before updateView, which then disables both write buttons and the selects
    // until the reply clears it.
    m_busy = Busy::Save;
    m_errorText.clear();
    QJsonObject body = sheetBody(*key);
    body.insert(u"entries"_s, entriesJson(m_model->entries()));
    updateView();
    // The key is captured by value, so the follow-up concerns the sheet that was sent even if a
    // school refresh changes the selection in the meantime.
    m_context.api.apiPost(this, u"/api/marks"_s, body, [this, key](const ApiResult& r) {
        m_busy = Busy::None;
        if (!r.ok()) {
            // markSaved is not called on this path, so the edits remain unsaved and the Save
            // button becomes available again for another try.
            m_errorText = r.errorMessage();
            m_context.toasts.error(u"Marks were NOT saved"_s, r.errorMessage());
            updateView();
            return;
        }
        // This is the service's own count, which may be smaller than the number of entries sent: 0
        // gives the "No changes" text, 1 gives "1 score written" and 5 gives "5 scores written".
        const int written = r.value.toObject().value(u"written"_s).toInt();
        m_model->markSaved();
        updateView();
        m_context.toasts.success(
            u"Marks saved"_s,
            written == 0
                ? u"No changes to save — the scores on screen already match the server."_s
                : QString::number(written) + (written == 1 ? u" score "_s : u" scores "_s) +
                      u"written. Still editable until you submit."_s);
        // This comes last, because it leads to a school refresh and through recompute to a new
        // fetch of the sheet.
        afterWrite(*key);
    });
}

SubmitConfirmation* MarkEntryScreen::confirmSubmit() {
    const std::optional<SheetKey> key = currentKey();
    // Unsaved edits are not required here, unlike in saveDraft. A null result means the sheet
    // cannot be submitted now and no dialog was opened.
    if (!key || locked() || m_busy != Busy::None || m_model->invalidCount() > 0)
        return nullptr;
    const Stores& stores = m_context.stores;
    const std::optional<Subject> subject = subjectById(stores, key->subjectId);
    const std::optional<Stream> stream = streamById(stores, key->streamId);
    // The entered count is put in front of the user, because a sheet with gaps can be submitted
    // too: 28/30 is a notice, not an obstacle.
    const QString text =
        (subject ? subject->name : key->subjectId) + u" — "_s +
        (stream ? stream->name : key->streamId) + u", "_s + chosenAssessment()->name + u": "_s +
        QString::number(m_model->enteredCount()) + u'/' + QString::number(m_model->rowCount()) +
        u" scores entered. Submitting locks this assessment for you; only a "
        u"principal can unlock it."_s;
    // An earlier confirmation is disposed of first, so that one dialog at most is connected to
    // submit.
    if (m_confirmation)
        m_confirmation->deleteLater();
    m_confirmation = new SubmitConfirmation(text, this);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_confirmation, &SubmitConfirmation::submitRequested, this, &MarkEntryScreen::submit);
    m_confirmation->open();
    return m_confirmation;
}

void MarkEntryScreen::submit() {
    const std::optional<SheetKey> key = currentKey();
    // The tests are made again because time has passed since the question was opened, and a
    // refresh may have locked or changed the sheet.
    if (!key || locked() || m_busy != Busy::None || m_model->invalidCount() > 0)
        return;
    // The flag stays set across both requests, so nothing else can be written between storing the
    // marks and locking them.
    m_busy = Busy::Submit;
    m_errorText.clear();
    QJsonObject body = sheetBody(*key);
    body.insert(u"entries"_s, entriesJson(m_model->entries()));
    updateView();
    // The dialog may already be gone when a reply arrives, so it is tested at that moment.
    const auto closeConfirmation = [this] {
        if (m_confirmation)
            m_confirmation->close();
    };
    // Submitting takes two requests in order: the entries are stored first, and the lock is asked
    // for only when that has succeeded. The lambda copies the key and the closing helper, because
    // this function has returned by the time it runs.
    m_context.api.apiPost(this, u"/api/marks"_s, body, [=, this](const ApiResult& saved) {
        if (!saved.ok()) {
            // Nothing has been locked at this point. The edits stay unsaved and the sheet remains
            // open for another try.
            m_busy = Busy::None;
            closeConfirmation();
            m_errorText = u"Marks were NOT saved: "_s + saved.errorMessage();
            m_context.toasts.error(u"Marks were NOT saved"_s, saved.errorMessage());
            updateView();
            return;
        }
        // The marks are stored now whatever becomes of the lock, so they must no longer count as
        // unsaved if the second request fails.
        m_model->markSaved();
        m_context.api.apiPost(
            this, u"/api/marks/submit"_s, sheetBody(*key), [=, this](const ApiResult& submitted) {
                m_busy = Busy::None;
                closeConfirmation();
                if (!submitted.ok()) {
                    // sentence() removes a closing full stop from the service's message, because
                    // the text added after it begins with one.
                    m_errorText = u"Marks were saved, but submitting failed: "_s +
                                  sentence(submitted.errorMessage()) +
                                  u". They are not locked — try submitting again."_s;
                    m_context.toasts.error(u"Saved, but not submitted"_s, submitted.errorMessage());
                    updateView();
                    // The marks did change on the service even though the lock failed, so the
                    // local copy is brought up to date on this path too.
                    afterWrite(*key);
                    return;
                }
                // The sheet is closed now; the lock state fetched next says so too.
                m_lockReceived = true;
                // Setting the lock here closes the sheet at once, without a moment in which it
                // could still be edited before the next fetch answers.
                m_lockedByService = true;
                const QJsonValue submission = submitted.value.toObject().value(u"submission"_s);
                // If the answer carries no submission, the one already held stays until the next
                // fetch replaces it.
                if (submission.isObject())
                    m_submission = fromJson<MarkSubmission>(submission.toObject());
                updateView();
                m_context.toasts.success(
                    u"Marks submitted and locked"_s,
                    u"Entry is now read-only. Ask the principal to unlock if you need changes."_s);
                afterWrite(*key);
            });
    });
}

// The client's own marks take the sheet as the service now holds it; then
// every screen, this one included, reads the school again.
void MarkEntryScreen::afterWrite(const SheetKey& key) {
    // The refresh follows whatever result the sync reports. It comes after the sync so that the
    // screens read the stores once the sheet's marks have been dealt with.
    syncMarkSheets(m_context.api, m_context.stores, m_context.school.school().id, {key}, this,
                   [this](bool) { m_context.school.refresh(); });
}

AuditTrailDialog* MarkEntryScreen::openAuditTrail(int row) {
    // The trail is made from marks the service holds, not from what is being typed, so a student
    // without a stored mark has no trail and the result is null.
    const QList<Mark> marks = m_model->serverMarksOf(row);
    const std::optional<Assessment> assessment = chosenAssessment();
    if (marks.isEmpty() || !assessment)
        return nullptr;
    const Stores& stores = m_context.stores;
    AuditTrail trail;
    trail.studentName = m_model->students().at(row).name;
    for (const Mark& m : marks) {
        // These values serve a mark that matches no column, such as one for a paper no longer on
        // the sheet. A match replaces both: 38 in a paper out of 50 reads "38 / 50", not a share
        // of the whole assessment's maximum.
        QString label = u"Score"_s;
        double maximum = assessment->maxScore;
        for (const EntryColumn& c : m_model->entryColumns())
            if (c.paperCode == m.paperCode) {
                label = c.label;
                maximum = c.maximum;
            }
        trail.entries.append(
            {label, scoreText(m.score) + u" / "_s + scoreText(maximum),
             staffName(stores, m.enteredBy), displayDateTime(m.enteredAt),
             m.editedAt ? std::optional(displayDateTime(*m.editedAt)) : std::nullopt});
    }
    if (m_submission) {
        // A status other than "locked" is written as "Unlocked". A reopened sheet reads "Unlocked
        // · 12 Aug 2026, 19:45 · unlocked by" and a name, where the time is that of the
        // submission, not of the unlocking.
        QString line = (m_submission->status == u"locked" ? u"Locked"_s : u"Unlocked"_s) +
                       u" · "_s + displayDateTime(m_submission->submittedAt);
        if (m_submission->unlockedBy)
            line += u" · unlocked by "_s + staffName(stores, *m_submission->unlockedBy);
        trail.submission = line;
    }
    auto* dialog = new AuditTrailDialog(trail, this);
    // The dialog deletes itself when closed, so the returned pointer must not be kept beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace kitabora
