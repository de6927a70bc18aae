/*
 * Fetches a term's results from the school service through five separate loads and shows them in
 * tabs, with report cards that open in a dialog or go into a PDF. The choices in the combo boxes
 * are kept in members; updateInputs hands them to the loads, and a changed load leads to present.
 * That method picks the error, loading or content page and has the tabs filled again from what the
 * loads hold at that moment. The widgets must exist before resetSelections fills them, and the
 * choices must be set before updateInputs uses them.
 */
#include "client/screens/results/results.h"

#include "client/api/apiclient.h"
#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/results/reportcarddialog.h"
#include "client/screens/results/reportcardprint.h"
#include "client/screens/results/resultspanels.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/asyncload.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/cardrow.h"
#include "client/widgets/csv.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/icons.h"
#include "client/widgets/loadingplaceholder.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/academics/grading.h"
#include "core/academics/resultsjson.h"
#include "core/academics/subjects.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/util/numeric.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Upper limit for the rows of the Report Cards tab. Students beyond it are reached by narrowing
// the search.
constexpr int kReportCardRows = 12;

// Keeps the zero, so 72 becomes "72.0" and the figures in a column have the same number of
// decimals.
QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

// Makes an id fit for a path segment or a query value: "a/b" becomes "a%2Fb", which the service
// can't take for two segments.
QString encoded(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Empties a layout but keeps the layout itself. A layout does not own its widgets, so they are
// deleted one by one, and nested layouts are emptied first. The widgets go at once, not with
// deleteLater, so don't call this from a signal of a widget that it removes.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // takeAt handed the item over to us. For a nested layout the item is the layout itself,
        // which is empty by now.
        delete item;
    }
}

// The box is created without a parent; the caller has to place it in a layout or a header.
QComboBox* select(const QString& objectName, const QString& assistiveLabel) {
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(assistiveLabel);
    box->setMinimumWidth(200);
    return box;
}

// A tab's page: a column that scrolls when it is taller than the window.
QWidget* scrolling(QWidget* page) {
    auto* area = new QScrollArea;
    area->setWidget(page);
    // Lets the page follow the width of the area; otherwise it would stay at its own size.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// Replaces the entries, given as pairs of value and label, and selects the one whose value is
// current.
void fillCombo(QComboBox* box, const QList<std::pair<QString, QString>>& items,
               const QString& current) {
    // Clearing and filling would otherwise fire currentIndexChanged and start handlers with
    // half-filled boxes. The caller therefore has to set the matching member itself.
    const QSignalBlocker block(box);
    box->clear();
    for (const auto& [value, label] : items)
        box->addItem(label, value);
    // findData gives -1 for an unknown value, which becomes the first entry. An empty box stays
    // without a selection.
    box->setCurrentIndex(std::max(0, box->findData(current)));
}

// Parses the load's JSON anew on each call. A load without data gives the same empty list as an
// empty answer.
QList<StudentTermResult> resultsOf(const AsyncLoad& load) {
    return load.data() ? studentTermResultsFromJson(load.data()->toArray())
                       : QList<StudentTermResult>();
}

// Joins the terms in the order given, keeping only the part of a label before its comma: "Term 1,
// 2025" with 61 and "Term 2, 2025" without a mean give "Term 1: 61.0 → Term 2: —".
QString trendText(const TeacherPerformance& t) {
    QStringList steps;
    for (const TermTrendPoint& p : t.termTrend)
        steps.append(p.termLabel.section(u',', 0, 0) + u": "_s +
                     (p.mean ? oneDecimal(*p.mean) : u"—"_s));
    return steps.join(u" → "_s);
}

// +1 up, -1 down, 0 flat (also when a mean is missing).
int trendDirection(const TeacherPerformance& t) {
    // Only the first and last terms count, so 60, 75, 60 is flat. This check also protects the
    // dereferences below.
    if (t.termTrend.isEmpty() || !t.termTrend.first().mean || !t.termTrend.last().mean)
        return 0;
    // A change has to be greater than half a point: 61.0 to 61.5 is still flat, 61.0 to 62.0 is
    // up.
    const double change = *t.termTrend.last().mean - *t.termTrend.first().mean;
    return change > 0.5 ? 1 : change < -0.5 ? -1 : 0;
}

} // namespace

Results::Results(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"resultsScreen"_s);
    // Takes a function instead of a finished string, so that the ids are read when a request
    // starts. A string built here would hold the ids of this moment, which are still empty.
    const auto loader = [this](auto path) {
        return [this, path](QObject* ctx, ApiCallback done) {
            m_context.api.apiGet(ctx, path(), std::nullopt, std::move(done));
        };
    };
    // The loads are children of this widget, and their functions use its members through the
    // captured pointer.
    m_term = new AsyncLoad(
        loader([this]() -> QString { return u"/api/results/term/"_s + encoded(m_termId); }), this);
    m_class = new AsyncLoad(loader([this]() -> QString {
                                return u"/api/results/class/"_s + encoded(m_classId) +
                                       u"?termId="_s + encoded(m_termId);
                            }),
                            this);
    m_stream = new AsyncLoad(
        [this](QObject* ctx, ApiCallback done) {
            // Streams are chosen by name; the call needs the id from the session.
            std::optional<QString> streamId;
            if (const auto& session = m_context.user.session())
                for (const Stream& s : session->streams)
                    if (s.name == m_streamName) {
                        // If two streams share a name, the first one in the session is taken.
                        streamId = s.id;
                        break;
                    }
            // Without a session or a stream of that name no request is made. The load gets an
            // empty array at once, so it ends with an empty ranking and not with an error.
            if (!streamId) {
                ApiResult none;
                none.value = QJsonArray();
                done(none);
                return;
            }
            m_context.api.apiGet(ctx,
                                 u"/api/results/stream/"_s + encoded(*streamId) + u"?termId="_s +
                                     encoded(m_termId),
                                 std::nullopt, std::move(done));
        },
        this);
    m_subject = new AsyncLoad(loader([this]() -> QString {
                                  return u"/api/results/subject/"_s + encoded(m_subjectId) +
                                         u"/class/"_s + encoded(m_classId) + u"?termId="_s +
                                         encoded(m_termId);
                              }),
                              this);
    m_teachers = new AsyncLoad(loader([this]() -> QString {
                                   return u"/api/results/teachers?termId="_s + encoded(m_termId);
                               }),
                               this);

    PageSkeleton page(this, u"Results"_s);
    m_header = page.header();
    m_termSelect = select(u"resultsTerm"_s, u"Term"_s);
    m_header->addAction(m_termSelect);

    // The pages are picked by index in present: 0 is the error card, 1 the loading placeholder, 2
    // the content. The order of the addWidget calls must match these numbers.
    m_body = new QStackedWidget;
    m_body->setObjectName(u"resultsBody"_s);
    auto* errorCard = new Card;
    errorCard->setObjectName(u"resultsError"_s);
    m_retry = new QPushButton(u"Try again"_s);
    m_retry->setObjectName(u"resultsRetry"_s);
    m_retry->setAccessibleName(u"Try again"_s);
    m_error = new EmptyState(QIcon::fromTheme(u"dialog-error"_s), {}, {}, m_retry);
    errorCard->body()->addWidget(m_error);
    m_body->addWidget(errorCard);
    m_body->addWidget(new LoadingPlaceholder(u"Loading results"_s));
    m_body->addWidget(buildContent());
    page.addContent(m_body, 1);

    // Reloads all five, including those that succeeded, since the error page stands for the whole
    // screen.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        for (AsyncLoad* load : {m_term, m_class, m_stream, m_subject, m_teachers})
            load->reload();
    });
    connect(m_termSelect, &QComboBox::currentIndexChanged, this, [this] {
        m_termId = m_termSelect->currentData().toString();
        updateInputs();
    });
    // One slot serves all loads, so present runs several times while answers arrive and has to
    // cope with loads that have no data yet.
    for (AsyncLoad* load : {m_term, m_class, m_stream, m_subject, m_teachers})
        connect(load, &AsyncLoad::changed, this, &Results::present);
    // Term, class, stream and subject belong to one school and mean nothing in another.
    connect(&m_context.school, &SchoolContext::schoolChanged, this, [this] { resetSelections(); });
    // Comes after buildContent, which creates the boxes to be filled, and before updateInputs is
    // registered, which needs the chosen ids.
    resetSelections();
    page.recomputeOnChanges(m_context.school, [this] { updateInputs(); });
}

Results::~Results() = default;

QWidget* Results::buildContent() {
    auto* content = new QWidget;
    content->setObjectName(u"resultsContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageSkeleton::kSpacing);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(PageSkeleton::kSpacing);
    // The values given here are placeholders; present sets the real ones once the term has loaded.
    m_schoolMean = new StatCard(u"School Mean"_s, u"0%"_s, QIcon::fromTheme(u"view-statistics"_s));
    m_schoolMean->setObjectName(u"statSchoolMean"_s);
    m_withResults = new StatCard(u"Students With Results"_s, u"0/0"_s,
                                 QIcon::fromTheme(u"user-group-properties"_s));
    m_withResults->setObjectName(u"statStudentsWithResults"_s);
    m_grading = new StatCard(u"Grading System"_s, {}, QIcon::fromTheme(u"view-certificate"_s));
    m_grading->setObjectName(u"statGradingSystem"_s);
    for (StatCard* card : {m_schoolMean, m_withResults, m_grading})
        stats->addWidget(card, 1);
    column->addLayout(stats);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(u"resultsTabs"_s);
    m_tabs->setAccessibleName(u"Results"_s);
    m_tabs->addTab(buildClassTab(), u"By Class"_s);
    m_tabs->addTab(buildStreamTab(), u"By Stream"_s);
    m_tabs->addTab(buildSubjectTab(), u"By Subject"_s);
    m_tabs->addTab(buildTeacherTab(), u"By Teacher"_s);
    m_tabs->addTab(buildReportCardsTab(), u"Report Cards"_s);
    column->addWidget(m_tabs, 1);
    return content;
}

QWidget* Results::buildClassTab() {
    auto* page = new QWidget;
    page->setObjectName(u"byClassTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(PageSkeleton::kSpacing);
    m_classSelect = select(u"resultsClass"_s, u"Class"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_classSelect);
    bar->addStretch(1);
    column->addLayout(bar);
    // A refresh empties only this inner layout. The combo box above is outside it and so keeps its
    // choice and the keyboard focus.
    m_classArea = new QVBoxLayout;
    m_classArea->setSpacing(PageSkeleton::kSpacing);
    column->addLayout(m_classArea);
    column->addStretch(1);
    // m_subjectClassSelect is created later, by buildSubjectTab. That is early enough, as this box
    // has no entries and so sends no signal before resetSelections has filled both.
    connect(m_classSelect, &QComboBox::currentIndexChanged, this, [this] {
        m_classId = m_classSelect->currentData().toString();
        // Blocked so that mirroring the index does not call back into this handler through the
        // other box.
        const QSignalBlocker block(m_subjectClassSelect);
        m_subjectClassSelect->setCurrentIndex(m_classSelect->currentIndex());
        updateInputs();
    });
    return scrolling(page);
}

QWidget* Results::buildStreamTab() {
    auto* page = new QWidget;
    page->setObjectName(u"byStreamTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(PageSkeleton::kSpacing);
    m_streamSelect = select(u"resultsStream"_s, u"Stream"_s);
    m_exportPdf =
        new QPushButton(QIcon::fromTheme(u"application-pdf"_s), u"Export Report Cards (PDF)"_s);
    m_exportPdf->setObjectName(u"exportReportCardsPdf"_s);
    m_exportPdf->setAccessibleName(u"Export Report Cards (PDF)"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_streamSelect);
    bar->addStretch(1);
    bar->addWidget(m_exportPdf);
    column->addLayout(bar);
    m_streamArea = new QVBoxLayout;
    column->addLayout(m_streamArea);
    column->addStretch(1);
    connect(m_streamSelect, &QComboBox::currentIndexChanged, this, [this] {
        // The entries carry the stream's name as their value; the stream load looks up the id for
        // it.
        m_streamName = m_streamSelect->currentData().toString();
        updateInputs();
    });
    connect(m_exportPdf, &QPushButton::clicked, this, &Results::chooseExportFile);
    return scrolling(page);
}

QWidget* Results::buildSubjectTab() {
    auto* page = new QWidget;
    page->setObjectName(u"bySubjectTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(PageSkeleton::kSpacing);
    m_subjectSelect = select(u"resultsSubject"_s, u"Subject"_s);
    // Holds the same entries in the same order as the class box of the first tab. The two copy
    // each other's index, so they must be filled from the same list.
    m_subjectClassSelect = select(u"resultsSubjectClass"_s, u"Class"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_subjectSelect);
    bar->addWidget(m_subjectClassSelect);
    bar->addStretch(1);
    column->addLayout(bar);
    m_subjectArea = new QVBoxLayout;
    m_subjectArea->setSpacing(PageSkeleton::kSpacing);
    column->addLayout(m_subjectArea);
    column->addStretch(1);
    connect(m_subjectSelect, &QComboBox::currentIndexChanged, this, [this] {
        // The class is left as it is, so the new subject is asked for in the class already chosen.
        m_subjectId = m_subjectSelect->currentData().toString();
        updateInputs();
    });
    // One class choice for both tabs.
    connect(m_subjectClassSelect, &QComboBox::currentIndexChanged, this,
            [this] { m_classSelect->setCurrentIndex(m_subjectClassSelect->currentIndex()); });
    return scrolling(page);
}

QWidget* Results::buildTeacherTab() {
    auto* page = new QWidget;
    page->setObjectName(u"byTeacherTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    m_teacherTable = new QTableView;
    m_teacherModel = new RecordTableModel(m_teacherTable);
    setUpRecordTable(m_teacherTable, m_teacherModel, u"teacherResults"_s, u"By Teacher"_s);
    column->addWidget(m_teacherTable, 1);
    // Not wrapped in scrolling(), because a table view has scroll bars of its own.
    return page;
}

QWidget* Results::buildReportCardsTab() {
    auto* page = new QWidget;
    page->setObjectName(u"reportCardsTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    m_search = new QLineEdit;
    m_search->setObjectName(u"reportCardSearch"_s);
    m_search->setPlaceholderText(u"Search student by name or admission number..."_s);
    m_search->setAccessibleName(u"Search student by name or admission number..."_s);
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    m_cardsTable = new QTableView;
    m_cardsModel = new RecordTableModel(m_cardsTable);
    setUpRecordTable(m_cardsTable, m_cardsModel, u"reportCardStudents"_s, u"Report Cards"_s);
    m_cardsTable->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_cardsTable, 1);
    // Filtering works on the term results already loaded, so typing makes no request.
    connect(m_search, &QLineEdit::textChanged, this, [this] { fillReportCards(); });
    // A table row is used as an index into m_cardRows. fillReportCards sets that list and the
    // model together, and they have to stay in step. The range check covers a row that no longer
    // has a record.
    const auto open = [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < m_cardRows.size())
            openReportCard(m_cardRows.at(index.row()));
    };
    connect(m_cardsTable, &QTableView::clicked, this, open);
    // Adds opening by keyboard to opening by click.
    connect(m_cardsTable, &QTableView::activated, this, open);
    return page;
}

// Goes back to the default term and to the first class, stream and subject of the current school.
// The boxes are filled silently, so this starts no request; updateInputs has to follow for the
// loads to see the new choices.
void Results::resetSelections() {
    const Stores& stores = m_context.stores;
    m_schoolId = m_context.school.school().id;
    m_termId = defaultTermId(stores, m_schoolId);
    const QList<SchoolClass> classes = classesOf(stores, m_schoolId);
    // A school without classes gets an empty id; streams and subjects below are handled the same
    // way.
    m_classId = classes.isEmpty() ? QString() : classes.first().id;
    const QList<Stream> streams = streamsOf(stores, m_schoolId);
    m_streamName = streams.isEmpty() ? QString() : streams.first().name;
    const QList<Subject> taught = subjects(stores, m_schoolId);
    m_subjectId = taught.isEmpty() ? QString() : taught.first().id;

    QList<std::pair<QString, QString>> items;
    for (const TermOption& t : termOptions(stores, m_schoolId))
        items.append({t.id, t.label});
    fillCombo(m_termSelect, items, m_termId);
    items.clear();
    for (const SchoolClass& c : classes)
        items.append({c.id, c.name});
    // Both class boxes get one list, which keeps their indices interchangeable.
    fillCombo(m_classSelect, items, m_classId);
    fillCombo(m_subjectClassSelect, items, m_classId);
    items.clear();
    // The name serves as value and as label, since m_streamName holds a name and not an id.
    for (const Stream& s : streams)
        items.append({s.name, s.name});
    fillCombo(m_streamSelect, items, m_streamName);
    items.clear();
    for (const Subject& s : taught)
        items.append({s.id, s.name});
    fillCombo(m_subjectSelect, items, m_subjectId);
    // Signals are not blocked here: clearing a text that was set fires textChanged, which fills
    // the card list again without a filter.
    if (m_search)
        m_search->clear();
}

// The one way by which choices reach the loads. Handlers set their member first and then call
// this.
void Results::updateInputs() {
    // Covers a call that arrives before the schoolChanged handler has run; otherwise the ids of
    // the old school would be asked for under the new one.
    if (m_schoolId != m_context.school.school().id)
        resetSelections();
    // Each list below names the choices that the load's path is built from, plus the school and
    // this version, so changed data gives different inputs even when the choices are the same. A
    // choice added to a path has to be added to its list too.
    const int version = m_context.school.dataVersion();
    m_term->setInputs({m_schoolId, m_termId, version});
    m_class->setInputs({m_schoolId, m_classId, m_termId, version});
    m_stream->setInputs({m_schoolId, m_streamName, m_termId, version});
    m_subject->setInputs({m_schoolId, m_subjectId, m_classId, m_termId, version});
    m_teachers->setInputs({m_schoolId, m_termId, version});
    // Called directly as well, so that what comes from the stores, such as the school name and the
    // grading system, is redrawn along with the loads.
    present();
}

// Brings the whole screen in line with the loads. An error of any load comes first, then waiting
// for the term, then the content. It keeps no state between calls, so it can run as often as
// needed.
void Results::present() {
    const QString schoolName = m_context.school.school().name;
    const AsyncLoad* failed = nullptr;
    // The first failed load in this order supplies the message, so the text does not depend on
    // which answer came first.
    for (const AsyncLoad* load : {m_term, m_class, m_stream, m_subject, m_teachers})
        if (load->error()) {
            failed = load;
            break;
        }
    if (failed) {
        m_header->setDescription(schoolName);
        m_termSelect->setVisible(false);
        const ErrorPresentation shown = errorPresentation(*failed->error());
        m_error->setTexts(shown.title, shown.description);
        m_body->setCurrentIndex(0);
        return;
    }
    m_header->setDescription(u"Computed live from marks — "_s + schoolName);
    // Only the term load holds back the screen; the other four may still be under way while the
    // content is visible. While the term is loading again, the placeholder replaces the old
    // figures.
    if (m_term->loading() || !m_term->data()) {
        m_termSelect->setVisible(false);
        m_body->setCurrentIndex(1);
        return;
    }
    m_termSelect->setVisible(true);
    m_body->setCurrentIndex(2);

    const QList<StudentTermResult> term = resultsOf(*m_term);
    QList<double> means;
    // A mean of 0 counts as having no results. Means of 0, 60 and 71 give a school mean of 65.5
    // and "2/3" students with results.
    for (const StudentTermResult& r : term)
        if (r.mean > 0)
            means.append(r.mean);
    // The empty case is handled apart, as there is nothing to average; the card then reads "0%".
    const double schoolMean = means.isEmpty() ? 0 : round1(mean(means));
    // Plain number formatting drops a trailing zero, so this card shows "72%" where oneDecimal
    // would give "72.0%".
    m_schoolMean->setValue(QString::number(schoolMean) + u'%');
    m_withResults->setValue(QString::number(means.size()) + u'/' + QString::number(term.size()));
    m_grading->setValue(gradingScale(m_context.stores, m_schoolId).system);

    fillClassTab();
    fillStreamTab();
    fillSubjectTab();
    fillTeacherTab();
    fillReportCards();
}

void Results::fillClassTab() {
    // Done before the check for data, so the previous class does not stay visible when there is
    // nothing to show for the new one.
    clearLayout(m_classArea);
    if (!m_class->data())
        return;
    const ClassResults c = classResultsFromJson(m_class->data()->toObject());
    auto* row = new CardRow;
    row->addCard(ResultsPanels::subjectMeans(c.className + u" — Subject Means"_s, c.subjectMeans,
                                             u"classSubjectMeans"_s));
    row->addCard(ResultsPanels::streamComparison(c.streamComparison, u"streamComparison"_s));
    m_classArea->addWidget(row);
    auto* ranked = new Card(u"Ranked Students — "_s + c.className);
    ranked->setObjectName(u"classRankedStudents"_s);
    ranked->addHeaderWidget(new Badge(u"Class mean "_s + oneDecimal(c.classMean) + u'%'));
    // A chosen student comes back through the callback and opens in the same dialog as from the
    // Report Cards tab.
    ranked->body()->addWidget(ResultsPanels::rankedStudents(
        c.students, ResultsPanels::Position::InClass,
        [this](const StudentTermResult& r) { openReportCard(r); }, u"classRankedTable"_s));
    m_classArea->addWidget(ranked);
}

// Needs no check for missing data: resultsOf then gives an empty list, and the card is built with
// an empty ranking.
void Results::fillStreamTab() {
    clearLayout(m_streamArea);
    const QList<StudentTermResult> students = resultsOf(*m_stream);
    // Matches exportStreamReportCards, which returns without writing a file when the stream has no
    // students.
    m_exportPdf->setEnabled(!students.isEmpty());
    auto* ranked = new Card(u"Ranked Students — "_s + m_streamName);
    ranked->setObjectName(u"streamRankedStudents"_s);
    ranked->body()->addWidget(ResultsPanels::rankedStudents(
        students, ResultsPanels::Position::InStream,
        [this](const StudentTermResult& r) { openReportCard(r); }, u"streamRankedTable"_s));
    m_streamArea->addWidget(ranked);
}

void Results::fillSubjectTab() {
    clearLayout(m_subjectArea);
    const std::optional<SubjectClassResults> s =
        m_subject->data()
            ? std::optional(subjectClassResultsFromJson(m_subject->data()->toObject()))
            : std::nullopt;
    // Everything below dereferences s, so this branch must return. A class in which no student
    // takes the subject is treated as not taught.
    if (!s || s->studentsTotal == 0) {
        auto* empty = new EmptyState(QIcon::fromTheme(u"view-statistics"_s),
                                     u"Subject not taught in this class"_s,
                                     u"Pick a different subject/class combination."_s);
        empty->setObjectName(u"subjectNotTaught"_s);
        m_subjectArea->addWidget(empty);
        return;
    }
    auto* summary = new Card(s->subjectName);
    summary->setObjectName(u"subjectSummary"_s);
    summary->addHeaderWidget(
        new Badge(u"Mean "_s + oneDecimal(s->mean) + u"% · "_s + s->grade.grade));
    auto* taught = new QLabel(u"Taught by "_s + s->teacherNames.join(u", "_s) + u" · "_s +
                              QString::number(s->studentsWithMarks) + u'/' +
                              QString::number(s->studentsTotal) + u" students with marks"_s);
    taught->setProperty("muted", true);
    taught->setWordWrap(true);
    summary->body()->addWidget(taught);
    // Adds one line to the summary card. It captures locals by reference and so may only be called
    // within this method.
    const auto standing = [&](const QString& label, const SubjectStanding& who,
                              BadgeVariant variant) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(label + who.name));
        line->addWidget(new Badge(oneDecimal(who.pct) + u'%', variant));
        line->addStretch(1);
        summary->body()->addLayout(line);
    };
    // Either standing can be absent, and then its line is left out.
    if (s->best)
        standing(u"Best: "_s, *s->best, BadgeVariant::Neutral);
    if (s->worst)
        standing(u"Weakest: "_s, *s->worst, BadgeVariant::Destructive);

    auto* distribution = new Card(u"Grade Distribution"_s);
    distribution->setObjectName(u"gradeDistribution"_s);
    for (const GradeCount& g : s->distribution) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(g.grade), 1);
        line->addWidget(new QLabel(QString::number(g.count)));
        distribution->body()->addLayout(line);
        // The share is taken of the students with marks, not of the whole class: 6 of 24 gives 25.
        // The cast keeps the fraction, and the condition avoids dividing by zero when nobody has
        // marks.
        const double share =
            s->studentsWithMarks > 0 ? double(g.count) / s->studentsWithMarks * 100 : 0;
        distribution->body()->addWidget(
            ResultsPanels::percentBar(share, u"Grade "_s + g.grade + u" share"_s));
    }
    auto* row = new CardRow;
    row->addCard(summary);
    row->addCard(distribution);
    m_subjectArea->addWidget(row);
}

// The table and its model stay in place and only get new records. Without data the list is empty,
// which clears old rows.
void Results::fillTeacherTab() {
    QList<TeacherPerformance> teachers;
    if (m_teachers->data())
        for (const QJsonValue& v : m_teachers->data()->toArray())
            teachers.append(teacherPerformanceFromJson(v.toObject()));
    using T = TeacherPerformance;
    // Built ahead of the column list because it also needs a decoration, which is set on the
    // finished column.
    RecordColumn<T> trend = textColumn<T>(u"Trend (term over term)"_s, [](const T& t) -> QVariant {
        // The arrow goes into the text as well, so the direction can be read without the coloured
        // icon: "↑ Term 1: 61.0 → Term 2: 64.2".
        const int direction = trendDirection(t);
        return QString((direction > 0   ? u"↑ "_s
                        : direction < 0 ? u"↓ "_s
                                        : u"— "_s) +
                       trendText(t));
    });
    trend.decoration = [](const T& t) -> QVariant {
        const int direction = trendDirection(t);
        if (direction == 0)
            return {};
        // The pixel ratio is passed along so that the 16 pixel icon is drawn for the density of
        // the screen.
        return tintedIcon(QIcon::fromTheme(direction > 0 ? u"go-up"_s : u"go-down"_s), 16,
                          direction > 0 ? QColor(0x16, 0xa3, 0x4a) : QColor(0xdc, 0x26, 0x26),
                          qApp->devicePixelRatio());
    };
    m_teacherModel->setRecords<T>(
        teachers,
        {personColumn<T>(u"Teacher"_s, [](const T& t) -> QVariant { return t.staffName; }),
         numberColumn<T>(u"Overall Mean"_s,
                         [](const T& t) -> QVariant {
                             return QString(t.overallMean ? oneDecimal(*t.overallMean) + u'%'
                                                          : u"—"_s);
                         }),
         trend, textColumn<T>(u"Allocations"_s, [](const T& t) -> QVariant {
             QStringList parts;
             for (const AllocationPerformance& a : t.allocations)
                 parts.append(a.subjectName + u" ("_s + a.streamName + u')');
             return parts.join(u", "_s);
         })});
    // Follows setRecords, so the columns are fitted to the new rows.
    fitColumns(m_teacherTable);
}

// Lists the students whose name or admission number contains the search text, ignoring case. An
// empty text is contained in every string, so it gives the first students of the term.
void Results::fillReportCards() {
    const QString needle = m_search->text().toLower();
    m_cardRows.clear();
    for (const StudentTermResult& r : resultsOf(*m_term)) {
        // The limit counts matches, not students looked at, so a student far down the term's list
        // is still found by a narrower search.
        if (m_cardRows.size() >= kReportCardRows)
            break;
        if (r.studentName.toLower().contains(needle) || r.admissionNo.toLower().contains(needle))
            m_cardRows.append(r);
    }
    using R = StudentTermResult;
    m_cardsModel->setRecords<R>(
        m_cardRows,
        {personColumn<R>(
             u"Student"_s,
             [](const R& r) -> QVariant { return QString(r.studentName + u'\n' + r.admissionNo); }),
         textColumn<R>(
             u"Class"_s,
             [](const R& r) -> QVariant { return QString(r.className + u" · "_s + r.streamName); }),
         numberColumn<R>(u"Mean"_s,
                         [](const R& r) -> QVariant { return QString(oneDecimal(r.mean) + u'%'); }),
         badgeColumn<R>(
             u"Grade"_s, [](const R& r) -> QVariant { return r.meanGrade.grade; },
             [](const R&) { return BadgeVariant::Neutral; }),
         numberColumn<R>(u"Position"_s, [](const R& r) -> QVariant {
             // Position and class size together, as in "3/42".
             return QString(QString::number(r.positionInClass) + u'/' +
                            QString::number(r.classSize));
         })});
    fitColumns(m_cardsTable);
}

// Falls back to the id when the term is not among the school's options, so a card does not end up
// without a term.
QString Results::termLabel() const {
    for (const TermOption& t : termOptions(m_context.stores, m_schoolId))
        if (t.id == m_termId)
            return t.label;
    return m_termId;
}

// The result may refer to an element of m_cardRows, so that list must not be refilled before the
// dialog has been constructed.
void Results::openReportCard(const StudentTermResult& result) {
    // At most one card is open at a time. The dialog deletes itself on closing, and the QPointer
    // then turns null, so this test never meets a dangling pointer.
    if (m_dialog)
        m_dialog->close();
    m_dialog = new ReportCardDialog(m_context, result, m_termId, termLabel(), false, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, unlike exec; the dialog must therefore live on the heap and not in this
    // function.
    m_dialog->open();
}

void Results::chooseExportFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = QFileDialog::getSaveFileName(
        this, u"Export Report Cards (PDF)"_s,
        QDir(folder).filePath(reportCardsFileName(m_streamName)), u"PDF files (*.pdf)"_s);
    // The file dialog gives an empty path when the user cancels.
    if (path.isEmpty())
        return;
    // Only success is reported here; exportStreamReportCards shows its own message when writing
    // fails.
    if (exportStreamReportCards(path))
        m_context.toasts.success(u"Report cards exported"_s, u"%1 report cards saved as PDF."_s.arg(
                                                                 resultsOf(*m_stream).size()));
}

// Runs on the GUI thread from start to end and keeps the window alive by processing events between
// steps.
bool Results::exportStreamReportCards(const QString& path) {
    const QList<StudentTermResult> students = resultsOf(*m_stream);
    if (students.isEmpty())
        return false;
    const School school = m_context.school.school();
    const QString label = termLabel();
    // The cards are all built before writing starts. Events handled during the writing may bring
    // new data, but the file still holds the students, term and school taken at the beginning.
    QList<ReportCard> cards;
    cards.reserve(students.size());
    for (const StudentTermResult& r : students)
        cards.append(reportCardFor(m_context.stores, school, r, m_termId, label));
    QProgressDialog progress(u"Writing report cards…"_s, u"Cancel"_s, 0, int(cards.size()), this);
    progress.setObjectName(u"reportCardsProgress"_s);
    progress.setWindowTitle(u"Export Report Cards (PDF)"_s);
    // Blocks input to the window behind, so that the event processing below can't start a second
    // export or change the stream.
    progress.setWindowModality(Qt::WindowModal);
    // A short export finishes without the dialog flashing up.
    progress.setMinimumDuration(300);
    // Called by the writer with its progress; returning false asks it to stop.
    const bool written = writeReportCardsPdf(cards, path, [&](int done) {
        progress.setValue(done);
        // Lets the click on Cancel arrive, as the writing would otherwise hold up the event loop
        // until the end.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Cancelling also gives false, but it is the user's own choice and so brings no error message.
    if (!written && !progress.wasCanceled())
        m_context.toasts.error(u"Could not export report cards"_s,
                               u"The PDF file could not be written."_s);
    return written;
}

} // namespace kitabora
