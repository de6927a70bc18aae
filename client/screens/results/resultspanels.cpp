/*
 * Builds the widgets that show a term's results: a table of ranked students, a card of subject
 * means and a card comparing streams. Each builder is static, reads the list it is given and
 * returns a widget created without a parent, so the caller has to place it in a layout or
 * otherwise own it. Both cards draw their bars through percentBar. Nothing is sorted here: rows
 * and lines keep the order of the incoming list, so the ranking must be settled before the call.
 */
#include "client/screens/results/resultspanels.h"

#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// For display only: 71.26 becomes "71.3" and 40 becomes "40.0". isWeak tests the unrounded mean,
// so 39.96 reads "40.0" and still counts as weak.
QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

// The label gets its parent from the layout it is added to. "muted" is a dynamic property for
// style sheets to match, set before the label is first shown so that no restyling is needed.
QLabel* mutedLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

} // namespace

QProgressBar* ResultsPanels::percentBar(double percent, const QString& accessibleName) {
    auto* bar = new QProgressBar;
    bar->setAccessibleName(accessibleName);
    bar->setRange(0, 1000);
    // Tenths of a percent are the bar's unit, so 67.25 gives 672. Clamping comes first because
    // QProgressBar ignores a value outside its range, which would leave the bar unfilled for 100.4
    // instead of full.
    bar->setValue(int(std::clamp(percent, 0.0, 100.0) * 10));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

// The result is either an EmptyState or a QTableView, and both carry objectName, so code that
// looks the panel up by name must be ready for either type.
QWidget* ResultsPanels::rankedStudents(const QList<StudentTermResult>& results, Position position,
                                       const OpenResult& open, const QString& objectName) {
    if (results.isEmpty()) {
        auto* empty = new EmptyState(QIcon::fromTheme(u"view-statistics"_s), u"No students"_s,
                                     u"No results computed for this selection."_s);
        empty->setObjectName(objectName);
        return empty;
    }
    using R = StudentTermResult;
    auto* table = new QTableView;
    // The table is the model's parent, so the model lives exactly as long as the view that uses
    // it.
    auto* model = new RecordTableModel(table);
    const bool inClass = position == Position::InClass;
    // Built apart from the other columns because it also needs an icon. A mean of 39.9 shows the
    // badge and the warning icon; 40 shows neither, and so does 0, which isWeak leaves out.
    RecordColumn<R> flag = badgeColumn<R>(
        u"Flag"_s,
        [](const R& r) -> QVariant {
            return ResultsPanels::isWeak(r.mean) ? u"Weak"_s : QString();
        },
        [](const R&) { return BadgeVariant::Destructive; });
    flag.decoration = [](const R& r) -> QVariant {
        return ResultsPanels::isWeak(r.mean) ? QVariant(QIcon::fromTheme(u"dialog-warning"_s))
                                             : QVariant();
    };
    // Set up first: the table fits its height to the rows when they arrive.
    setUpRecordTable(table, model, objectName, u"Ranked Students"_s, true);
    model->setRecords<R>(
        results,
        {numberColumn<R>(u"Pos"_s,
                         [inClass](const R& r) -> QVariant {
                             return inClass ? r.positionInClass : r.positionInStream;
                         }),
         personColumn<R>(
             u"Student"_s,
             [](const R& r) -> QVariant { return QString(r.studentName + u'\n' + r.admissionNo); }),
         textColumn<R>(u"Stream"_s, [](const R& r) -> QVariant { return r.streamName; }),
         numberColumn<R>(u"Total"_s, [](const R& r) -> QVariant { return oneDecimal(r.total); }),
         numberColumn<R>(u"Mean"_s,
                         [](const R& r) -> QVariant { return QString(oneDecimal(r.mean) + u'%'); }),
         badgeColumn<R>(
             u"Grade"_s, [](const R& r) -> QVariant { return r.meanGrade.grade; },
             [](const R&) { return BadgeVariant::Neutral; }),
         flag});
    if (open) {
        table->setCursor(Qt::PointingHandCursor);
        QObject::connect(table, &QTableView::clicked, table,
                         [results, open](const QModelIndex& index) {
                             // The row number indexes the captured copy of the results, so the
                             // handler works after the caller's list is gone, provided the view
                             // keeps the records in list order.
                             if (index.isValid() && index.row() < results.size())
                                 open(results.at(index.row()));
                         });
        // Activation covers the keyboard, such as Enter on the current row, which a click handler
        // alone would miss.
        QObject::connect(table, &QTableView::activated, table,
                         [results, open](const QModelIndex& index) {
                             if (index.isValid() && index.row() < results.size())
                                 open(results.at(index.row()));
                         });
    }
    return table;
}

Card* ResultsPanels::subjectMeans(const QString& title, const QList<SubjectMean>& means,
                                  const QString& objectName) {
    auto* card = new Card(title);
    card->setObjectName(objectName);
    QVBoxLayout* body = card->body();
    if (means.isEmpty()) {
        body->addWidget(mutedLabel(u"No marks entered yet."_s));
        return card;
    }
    for (const SubjectMean& m : means) {
        auto* line = new QHBoxLayout;
        // The stretch factor gives the name the spare width and so keeps the mean and the badge at
        // the right edge.
        line->addWidget(new QLabel(m.subjectName), 1);
        line->addWidget(new QLabel(oneDecimal(m.mean) + u"% · "_s));
        line->addWidget(new Badge(m.grade.grade, BadgeVariant::Outline));
        body->addLayout(line);
        body->addWidget(percentBar(m.mean, m.subjectName + u" mean"_s));
        auto* teachers = mutedLabel(m.teacherNames.join(u", "_s));
        teachers->setProperty("size", u"small"_s);
        body->addWidget(teachers);
    }
    return card;
}

Card* ResultsPanels::streamComparison(const QList<StreamComparison>& streams,
                                      const QString& objectName) {
    auto* card = new Card(u"Stream vs Stream"_s);
    card->setObjectName(objectName);
    QVBoxLayout* body = card->body();
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const StreamComparison& s = streams.at(i);
        // The trophy marks position 0, not a computed maximum, so the list must arrive best first.
        // A single stream has nothing to beat and gets none.
        const QString name = (i == 0 && streams.size() > 1 ? u"🏆 "_s : QString()) + s.streamName;
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(name), 1);
        line->addWidget(mutedLabel(oneDecimal(s.mean) + u"% · "_s + QString::number(s.students) +
                                   u" students"_s));
        body->addLayout(line);
        // Uses the plain stream name, so the trophy is not part of what a screen reader announces.
        body->addWidget(percentBar(s.mean, s.streamName + u" mean"_s));
    }
    body->addStretch(1);
    return card;
}

} // namespace kitabora
