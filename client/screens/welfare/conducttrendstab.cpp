/*
 * Presents a conduct summary as a weekly chart with a caption and three count tables. setView is
 * the single entry point: it stores the summary, updates title and caption, redraws the chart and
 * refills the tables. The counts, mean, deviation and spike flags arrive ready made; only shares,
 * rates and the threshold sum are worked out here. The stored summary also serves the chart's
 * tooltips later, and m_top, the filtered student list, turns a clicked row into a student id.
 */
#include "client/screens/welfare/conducttrendstab.h"

#include "client/screens/welfare/welfarecells.h"
#include "client/widgets/card.h"
#include "client/widgets/cardrow.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/util/wire.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedWidget>
#include <QTableView>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QTableView* table(RecordTableModel* model, const QString& objectName, const QString& name) {
    auto* view = new QTableView;
    setUpRecordTable(view, model, objectName, name, true);
    return view;
}

QLabel* footnote(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

QString oneDecimal(double value) {
    return QString::number(std::floor(value * 10 + 0.5) / 10, 'f', 1);
}

} // namespace

// Spikes are read from each week's flag, not tested again here. With a mean of 2.5 and a deviation
// of 1.25 the stated threshold is 3.8, rounded from 3.75, so a flag can't always be rechecked from
// the printed number.
QString spikeCaption(const ConductSummary& s) {
    QStringList spikes;
    for (const ConductWeek& w : s.byWeek)
        if (w.spike)
            spikes << w.weekStart;
    return u"A week is marked a spike when its incident count exceeds the weekly mean ("_s +
           plainNumber(s.weeklyMean) + u") by more than one standard deviation ("_s +
           plainNumber(s.weeklyStddev) + u") — threshold "_s +
           oneDecimal(s.weeklyMean + s.weeklyStddev) + u". Spiking weeks: "_s +
           (spikes.isEmpty() ? u"none"_s : spikes.join(u", "_s)) + u"."_s;
}

ConductTrendsTab::ConductTrendsTab(QWidget* parent)
    : QWidget(parent)
    , m_weekly(new Card)
    , m_weeklyStack(new QStackedWidget)
    , m_chart(new QChartView)
    , m_caption(new QLabel)
    , m_categories(new RecordTableModel(this))
    , m_streams(new RecordTableModel(this))
    , m_students(new RecordTableModel(this)) {
    setObjectName(u"trendsTab"_s);
    m_weekly->setObjectName(u"weeklyIncidents"_s);
    m_chart->setObjectName(u"weeklyChart"_s);
    m_chart->setAccessibleName(u"Weekly incidents"_s);
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(300);
    m_caption->setObjectName(u"spikeCaption"_s);
    m_caption->setProperty("muted", true);
    m_caption->setWordWrap(true);

    auto* chartPage = new QWidget;
    auto* chartColumn = new QVBoxLayout(chartPage);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->addWidget(m_chart, 1);
    chartColumn->addWidget(m_caption);
    // Page 0 holds the chart with its caption and page 1 the empty state; setView selects them by
    // these numbers.
    m_weeklyStack->addWidget(chartPage);
    m_weeklyStack->addWidget(new EmptyState(QIcon::fromTheme(u"office-chart-bar"_s),
                                            u"No records yet"_s, u"Nothing to chart."_s));
    m_weekly->body()->addWidget(m_weeklyStack);

    auto* categories = new Card(u"Categories"_s);
    categories->setObjectName(u"categoriesCard"_s);
    categories->body()->addWidget(table(m_categories, u"categoriesTable"_s, u"Categories"_s));
    auto* streams = new Card(u"By stream"_s);
    streams->setObjectName(u"byStreamCard"_s);
    streams->body()->addWidget(table(m_streams, u"byStreamTable"_s, u"By stream"_s));
    auto* row = new CardRow;
    row->addCard(categories);
    row->addCard(streams);

    auto* students = new Card(u"Most incidents logged"_s);
    students->setObjectName(u"mostIncidentsCard"_s);
    QTableView* studentTable =
        table(m_students, u"mostIncidentsTable"_s, u"Most incidents logged"_s);
    studentTable->setCursor(Qt::PointingHandCursor);
    // Rows are looked up in m_top, not in the summary's own list, which may hold students that
    // setView left out.
    const auto choose = [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < m_top.size())
            Q_EMIT studentChosen(m_top.at(index.row()).studentId);
    };
    connect(studentTable, &QTableView::clicked, this, choose);
    connect(studentTable, &QTableView::activated, this, choose);
    students->body()->addWidget(studentTable);
    students->body()->addWidget(footnote(u"Counts only. A high number is a prompt to look at the "
                                         u"record, not a conclusion about the child."_s));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_weekly);
    column->addWidget(row);
    column->addWidget(students);
    column->addStretch(1);
}

QString ConductTrendsTab::caption() const {
    return m_caption->text();
}

void ConductTrendsTab::setView(const ConductView& view, const ConductSummary& summary) {
    // Stored first because drawChart and the hover handler read m_summary, not the argument.
    m_summary = summary;
    m_weekly->setTitle(u"Weekly incidents — "_s + summary.scopeLabel);
    m_weeklyStack->setCurrentIndex(summary.byWeek.isEmpty() ? 1 : 0);
    m_caption->setText(spikeCaption(summary));
    drawChart();

    // Shares are taken of all incidents in the summary, and the columns below capture this total
    // by value.
    const int total = summary.totalIncidents;
    using C = ConductCategoryCount;
    m_categories->setRecords<C>(
        summary.byCategory,
        {
            textColumn<C>(u"Category"_s, [](const C& c) { return c.category; }),
            numberColumn<C>(u"Incidents"_s, [](const C& c) { return c.count; }),
            numberColumn<C>(u"Share"_s,
                            [total](const C& c) {
                                // Without incidents there is nothing to divide by, so a dash is
                                // shown. Otherwise shares round to whole percents, halves up: 1 of
                                // 8 is 12.5 and shows as "13%". Rounded shares need not add up to
                                // 100; three equal categories show 33% each.
                                if (total == 0)
                                    return u"—"_s;
                                return QString(
                                    QString::number(std::floor(c.count * 100.0 / total + 0.5)) +
                                    u"%"_s);
                            }),
        });
    using S = ConductStreamCount;
    m_streams->setRecords<S>(
        summary.byStream,
        {
            textColumn<S>(u"Stream"_s, [](const S& s) { return s.stream; }),
            numberColumn<S>(u"Incidents"_s, [](const S& s) { return s.incidents; }),
            numberColumn<S>(u"Merits"_s, [](const S& s) { return s.merits; }),
            numberColumn<S>(u"Per student"_s,
                            [](const S& s) {
                                // The cast keeps the fraction that integer division would drop: 12
                                // incidents among 30 students give "0.4", not "0.0". A stream with
                                // no students shows a dash.
                                return s.students == 0
                                           ? u"—"_s
                                           : oneDecimal(double(s.incidents) / s.students);
                            }),
        });
    // Students outside the view's scope are skipped and not replaced, so five top students with
    // two out of scope leave three rows. The summary's order is kept.
    m_top.clear();
    for (const ConductStudentCount& c : summary.topStudents)
        if (view.inScope(c.studentId))
            m_top.append(c);
    using T = ConductStudentCount;
    m_students->setRecords<T>(
        m_top, {
                   personColumn<T>(u"Student"_s, [](const T& t) { return t.studentName; }),
                   textColumn<T>(u"Stream"_s, [](const T& t) { return t.stream; }),
                   numberColumn<T>(u"Incidents"_s, [](const T& t) { return t.incidents; }),
                   numberColumn<T>(u"Merits"_s, [](const T& t) { return t.merits; }),
               });
}

// Builds a whole new chart on each call and swaps it in at the end, so no series, axis or selected
// bar is carried over from earlier data.
void ConductTrendsTab::drawChart() {
    auto* chart = new QChart;
    chart->setObjectName(u"weeklyIncidentsChart"_s);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setLabelColor(palette().color(QPalette::Text));
    const QColor red = themeColour(this, u"destructive"_s);
    const QColor neutral = themeColour(this, u"muted"_s);
    const QColor green = themeColour(this, u"success"_s);
    const QColor text = palette().color(QPalette::Text);

    auto* incidents = new QBarSet(u"Incidents"_s);
    incidents->setColor(neutral);
    incidents->setBorderColor(neutral);
    // Spike weeks are the "selected" bars: red.
    incidents->setSelectedColor(red);
    auto* merits = new QBarSet(u"Merits"_s);
    merits->setColor(green);
    merits->setBorderColor(green);
    QStringList labels;
    // Starting from 1 gives the vertical axis some height even when every week counts zero.
    int highest = 1;
    for (int i = 0; i < m_summary.byWeek.size(); ++i) {
        // One value goes into both bar sets and one label into the list for each week, so the bar
        // index, the label and the position in byWeek agree. The hover handler depends on this.
        const ConductWeek& w = m_summary.byWeek.at(i);
        *incidents << w.incidents;
        *merits << w.merits;
        labels << w.label;
        highest = std::max({highest, w.incidents, w.merits});
        // Only the incidents set is selected, so the merits bar of a spike week stays green.
        if (w.spike)
            incidents->selectBar(i);
    }
    auto* bars = new QBarSeries;
    bars->append(incidents);
    bars->append(merits);
    chart->addSeries(bars);

    const double threshold = m_summary.weeklyMean + m_summary.weeklyStddev;
    auto* line = new QLineSeries;
    line->setName(u"spike threshold"_s);
    QPen pen(red);
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1.5);
    line->setPen(pen);
    // Categories are centred on whole numbers and reach half a unit to each side, so the line runs
    // from the left edge of the first week to the right edge of the last: four weeks span -0.5 to
    // 3.5. The minimum of 1 gives the line a length even with no weeks.
    line->append(-0.5, threshold);
    line->append(std::max<qsizetype>(1, labels.size()) - 0.5, threshold);
    chart->addSeries(line);

    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsColor(text);
    x->setGridLineVisible(false);
    auto* y = new QValueAxis;
    // The axis must clear both the tallest bar and the threshold line. With a highest count of 7
    // and a threshold of 8.4, top is 9 and the axis runs from 0 to 10.
    const int top = int(std::ceil(std::max<double>(highest, threshold)));
    y->setRange(0, top + 1);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    // Integer division keeps the ticks on whole numbers, as the "%d" labels need, and max()
    // prevents an interval of 0 on short axes. A top of 20 gives 21 / 6, so a tick every 3.
    y->setTickInterval(std::max(1, (top + 1) / 6));
    y->setLabelFormat(u"%d"_s);
    y->setLabelsColor(text);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Series can be attached only to axes of the chart they belong to, so this follows addSeries
    // and addAxis.
    bars->attachAxis(x);
    bars->attachAxis(y);
    line->attachAxis(x);
    line->attachAxis(y);

    connect(bars, &QBarSeries::hovered, this, [this](bool on, int index, QBarSet* set) {
        // Leaving a bar also arrives here, with on false, and hides the tip. The range test
        // protects the lookup in byWeek.
        if (!on || index < 0 || index >= m_summary.byWeek.size()) {
            QToolTip::hideText();
            return;
        }
        const ConductWeek& w = m_summary.byWeek.at(index);
        // The spike mark describes the week, so it appears over either of its bars.
        QToolTip::showText(QCursor::pos(),
                           u"Week of "_s + w.weekStart + u"\n"_s + set->label() + u": "_s +
                               QString::number(int(set->at(index))) +
                               (w.spike ? u" (spike)"_s : QString()),
                           m_chart);
    });

    // setChart hands ownership of the previous chart back to the caller, so it is deleted here,
    // after the swap, while the view no longer uses it. Its series and axes go with it, and so
    // does the hover connection.
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

} // namespace kitabora
