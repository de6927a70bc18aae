/*
 * Shows one student's conduct as four figures, a month-by-month picture, incident categories and a
 * table of records with buttons for those who may act. create checks the right to view before it
 * builds a panel; the rights to log and to resolve are read once in the constructor and steer the
 * buttons from then on. recompute redraws all of it from the stores, first at the end of
 * construction and then at each change of the school's data version, so the button handlers don't
 * redraw anything themselves. The table takes two steps: fillRecords gives the model its rows,
 * then placeActions puts widgets on cells by row and column number.
 */
#include "client/screens/welfare/studentconductpanel.h"

#include "client/frame/appcontext.h"
#include "client/screens/welfare/conductactions.h"
#include "client/screens/welfare/conductbadges.h"
#include "client/screens/welfare/conductlogdialog.h"
#include "client/screens/welfare/conductsmsdialog.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/flowlayout.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "core/util/format.h"
#include "core/util/wire.h"
#include "core/welfare/conductregister.h"
#include "core/welfare/conductsms.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// One small square per incident (red) and per merit (green).
class ConductSquares : public QWidget {
public:
    // The counts are fixed for the life of the widget; fillFrequency makes new ones on each
    // redraw.
    ConductSquares(int incidents, int merits, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_incidents(incidents)
        , m_merits(merits) {
        setAccessibleName(QString::number(incidents) + u" incidents"_s);
        // 2 incidents and 1 merit give a width of 39 with squares at 0, 13 and 26, the last 3
        // pixels being the gap after the third. Without any records the width is still one step,
        // not zero.
        setFixedSize(std::max(1, incidents + merits) * kStep, kSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colours are looked up on each paint rather than stored, so a repaint uses what the
        // theme gives at that time.
        const QColor red = themeColour(this, u"destructive"_s);
        const QColor green = themeColour(this, u"success"_s);
        for (int i = 0; i < m_incidents + m_merits; ++i) {
            // Incidents come first: with 2 incidents and 1 merit, squares 0 and 1 are red and
            // square 2 is green.
            p.setBrush(i < m_incidents ? red : green);
            p.drawRoundedRect(QRectF(i * kStep, 0, kSize, kSize), 2, 2);
        }
    }

private:
    static constexpr int kSize = 10;
    static constexpr int kStep = 13;
    int m_incidents;
    int m_merits;
};

// Gives "1 incident" but "0 incidents" and "3 incidents". It suits words whose plural just adds an
// s.
QString counted(int n, const QString& word) {
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

QLabel* blockTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(u"cardTitle"_s);
    return label;
}

// What happened, then what was done about it and by whom.
QString detailOf(const ConductRecord& r) {
    QString second = r.action + u" · reported by "_s + r.reportedByName;
    // The resolver's name is optional, so it is tested before it is dereferenced; a resolved
    // record without one simply lacks that part.
    if (r.status == u"resolved" && r.resolvedByName)
        second += u" · resolved by "_s + *r.resolvedByName;
    return r.description + u'\n' + second;
}

// Empties a layout but keeps the layout itself for refilling. takeAt hands the item over to the
// caller, and deleting an item does not delete its widget, so the widget is dealt with separately;
// deleteLater leaves it alive until control is back in the event loop. A nested layout is its own
// item: its contents go first, then the delete below removes it.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

// Returns null when nobody is signed in or the user may not view this student's conduct, so
// callers have to test the result before using it.
StudentConductPanel* StudentConductPanel::create(AppContext& context, const Student& student,
                                                 QWidget* parent) {
    const std::optional<AppUser> user = context.user.user();
    if (!user || !canViewConduct(context.stores, &*user, student))
        return nullptr;
    return new StudentConductPanel(context, student, parent);
}

StudentConductPanel::StudentConductPanel(AppContext& context, const Student& student,
                                         QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_student(student)
    , m_incidents(new StatCard(u"Incidents"_s, {}, QIcon::fromTheme(u"flag-red"_s)))
    , m_merits(new StatCard(u"Merits"_s, {}, QIcon::fromTheme(u"favorite"_s), std::nullopt,
                            u"Awards & commendations"_s))
    , m_open(new StatCard(u"Open"_s, {}, QIcon::fromTheme(u"dialog-warning"_s), std::nullopt,
                          u"Awaiting resolution"_s))
    , m_meanGap(new StatCard(u"Mean gap"_s, {}, QIcon::fromTheme(u"chronometer"_s), std::nullopt,
                             u"Between incidents"_s))
    , m_frequency(new QWidget)
    , m_frequencyRows(new QVBoxLayout)
    , m_peak(new QLabel)
    , m_categories(new QWidget)
    , m_categoryBadges(new QWidget)
    , m_recordsStack(new QStackedWidget)
    , m_table(new QTableView)
    , m_model(new RecordTableModel(this))
    , m_explanation(new QLabel(u"You can report against this student but not close an incident "
                               u"— resolution is the class teacher's or the deputy's."_s)) {
    setObjectName(u"studentConductPanel"_s);
    const std::optional<AppUser> user = context.user.user();
    // Without a user both rights are false, and the && keeps the empty optional from being
    // dereferenced. recompute does not read the rights again, so a change of user or rights shows
    // up in a newly built panel.
    m_canLog = user && canLogConduct(context.stores, &*user, student);
    m_canResolve = user && canResolveConduct(context.stores, &*user, student);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* tiles = new QGridLayout;
    tiles->setSpacing(12);
    const QList<StatCard*> cards{m_incidents, m_merits, m_open, m_meanGap};
    const QStringList names{u"tileIncidents"_s, u"tileMerits"_s, u"tileOpen"_s, u"tileMeanGap"_s};
    // The two lists run in parallel: another tile needs an entry in both, at the same position.
    for (int i = 0; i < cards.size(); ++i) {
        cards[i]->setObjectName(names[i]);
        tiles->addWidget(cards[i], 0, i);
    }
    column->addLayout(tiles);

    // Users who may not log get no button at all, rather than a disabled one.
    if (m_canLog) {
        m_log = new QPushButton(QIcon::fromTheme(u"list-add"_s), u"Log Record"_s);
        m_log->setObjectName(u"logRecord"_s);
        m_log->setAccessibleName(u"Log Record"_s);
        m_log->setProperty("variant", u"primary"_s);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_log);
        column->addLayout(row);
        connect(m_log, &QPushButton::clicked, this, &StudentConductPanel::openLogDialog);
    }

    m_frequency->setObjectName(u"conductFrequency"_s);
    auto* frequency = new QVBoxLayout(m_frequency);
    frequency->setContentsMargins(0, 0, 0, 0);
    frequency->setSpacing(6);
    frequency->addWidget(blockTitle(u"Frequency over time"_s));
    frequency->addLayout(m_frequencyRows);
    m_peak->setProperty("muted", true);
    m_peak->setWordWrap(true);
    frequency->addWidget(m_peak);
    column->addWidget(m_frequency);

    m_categories->setObjectName(u"conductCategories"_s);
    auto* categories = new QVBoxLayout(m_categories);
    categories->setContentsMargins(0, 0, 0, 0);
    categories->setSpacing(6);
    categories->addWidget(blockTitle(u"Incident categories"_s));
    // The layout is not kept in a member; fillCategories reaches it through
    // m_categoryBadges->layout().
    new FlowLayout(m_categoryBadges, 6);
    categories->addWidget(m_categoryBadges);
    column->addWidget(m_categories);

    setUpRecordTable(m_table, m_model, u"studentConductTable"_s, u"Conduct records"_s, true);
    m_table->verticalHeader()->setDefaultSectionSize(kTwoLineRowHeight);
    // Column 3 is Detail, whose text from detailOf holds a line break. The number follows the
    // column order in fillRecords, as do the 4 and 5 in placeActions, so moving a column means
    // changing all of them.
    m_table->setItemDelegateForColumn(3, new TwoLineDelegate(m_table));
    // Page 0 is the table and page 1 the empty state; fillRecords switches by these numbers.
    m_recordsStack->addWidget(m_table);
    m_recordsStack->addWidget(new EmptyState(QIcon::fromTheme(u"view-list-details"_s),
                                             u"Nothing on record"_s,
                                             u"No incidents and no merits recorded for this "
                                             u"student."_s));
    column->addWidget(m_recordsStack);

    m_explanation->setObjectName(u"conductRightsNote"_s);
    m_explanation->setProperty("muted", true);
    m_explanation->setWordWrap(true);
    // The note is for users who may log but not resolve; those with both rights, or without the
    // right to log, don't see it.
    m_explanation->setVisible(m_canLog && !m_canResolve);
    column->addWidget(m_explanation);
    column->addStretch(1);

    // With the panel as the receiver, the connection ends when the panel is destroyed.
    connect(&context.school, &SchoolContext::dataVersionChanged, this,
            &StudentConductPanel::recompute);
    recompute();
}

void StudentConductPanel::openLogDialog() {
    if (!m_canLog)
        return;
    // open returns at once, so the dialog has to live on the heap and delete itself when closed.
    // No result is read here.
    auto* dialog = new ConductLogDialog(m_context, m_student, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void StudentConductPanel::recompute() {
    // The profile is worked out once and shared by the tiles, the months and the categories;
    // fillRecords reads the records on its own.
    const StudentConductProfile profile =
        conductProfile(m_context.stores, m_student.schoolId, m_student.id);
    m_incidents->setValue(QString::number(profile.incidents.size()));
    m_incidents->setSub(QString::number(profile.recentIncidents) + u" in last 30 days"_s);
    m_merits->setValue(QString::number(profile.merits.size()));
    m_open->setValue(QString::number(profile.openIncidents));
    // A dash stands in when the profile has no mean gap.
    m_meanGap->setValue(profile.meanGapDays ? plainNumber(*profile.meanGapDays) + u"d"_s : u"—"_s);
    fillFrequency(profile);
    fillCategories(profile);
    fillRecords();
}

void StudentConductPanel::fillFrequency(const StudentConductProfile& profile) {
    // The rows of the last redraw have to go first, or the months would be listed again below
    // them.
    clearLayout(m_frequencyRows);
    m_frequency->setVisible(!profile.byMonth.isEmpty());
    int peak = 1;
    for (const ConductMonth& m : profile.byMonth) {
        peak = std::max({peak, m.incidents, m.merits});
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* label = new QLabel(m.label);
        // The width is taken from a sample label in the current font plus 12 pixels, the same in
        // each row, so the squares of all months start at the same place.
        label->setFixedWidth(label->fontMetrics().horizontalAdvance(u"Aug 26"_s) + 12);
        row->addWidget(label);
        row->addWidget(new ConductSquares(m.incidents, m.merits));
        QStringList parts;
        // A kind with no records is left out: 2 incidents and no merits read "2 incidents", while
        // 1 and 3 read "1 incident · 3 merits".
        if (m.incidents > 0)
            parts << counted(m.incidents, u"incident"_s);
        if (m.merits > 0)
            parts << counted(m.merits, u"merit"_s);
        auto* text = new QLabel(parts.join(u" · "_s));
        text->setProperty("muted", true);
        row->addWidget(text);
        row->addStretch(1);
        m_frequencyRows->addLayout(row);
    }
    m_peak->setText(u"Red = incident, green = merit. Peak month: "_s + QString::number(peak) +
                    u" record(s)."_s);
}

void StudentConductPanel::fillCategories(const StudentConductProfile& profile) {
    QLayout* flow = m_categoryBadges->layout();
    clearLayout(flow);
    // Visibility follows the incidents, so a student with nothing but merits has no category
    // section.
    m_categories->setVisible(!profile.incidents.isEmpty());
    for (const ConductCategoryCount& c : profile.byCategory) {
        auto* badge =
            new Badge(c.category + u" · "_s + QString::number(c.count), BadgeVariant::Outline);
        flow->addWidget(badge);
    }
}

void StudentConductPanel::fillRecords() {
    ConductFilter filter;
    filter.studentId = m_student.id;
    m_records = conductRecords(m_context.stores, m_student.schoolId, filter);
    // Newest first. The sort is stable, so records of the same date keep the order conductRecords
    // gave them.
    std::stable_sort(
        m_records.begin(), m_records.end(),
        [](const ConductRecord& a, const ConductRecord& b) { return a.date > b.date; });
    // Local copies let the column functions capture a plain bool instead of the panel.
    const bool canLog = m_canLog;
    const bool canResolve = m_canResolve;
    using R = ConductRecord;
    m_model->setRecords<R>(
        m_records, {
                       textColumn<R>(u"Date"_s, [](const R& r) { return formatDate(r.date); }),
                       badgeColumn<R>(u"Type"_s, kindLabel, kindVariant),
                       textColumn<R>(u"Category"_s, [](const R& r) { return r.category; }),
                       textColumn<R>(u"Detail"_s, detailOf),
                       badgeColumn<R>(
                           u"Guardian"_s,
                           [canLog](const R& r) {
                               // The && binds tighter than the ?:, so " · Send" needs both a
                               // pending notice and the right to log. placeActions tests the same
                               // two things before it adds the button, so the text and the button
                               // should change together.
                               return isPendingNotice(r) && canLog ? noticeLabel(r) + u" · Send"_s
                                                                   : noticeLabel(r);
                           },
                           noticeVariant),
                       badgeColumn<R>(
                           u"Status"_s,
                           [canResolve](const R& r) {
                               // Matches the Resolve button in placeActions in the same way: the
                               // record is open and the user may resolve it.
                               return r.status == u"open" && canResolve
                                          ? statusLabel(r) + u" · Resolve"_s
                                          : statusLabel(r);
                           },
                           statusVariant),
                   });
    m_recordsStack->setCurrentIndex(m_records.isEmpty() ? 1 : 0);
    // Has to follow setRecords, since the widgets go onto rows that must already exist, and it
    // reads m_records in the order just sorted.
    placeActions();
}

// Takes row n of the table to be entry n of m_records, which holds because fillRecords passes that
// same list to the model.
void StudentConductPanel::placeActions() {
    for (int row = 0; row < m_records.size(); ++row) {
        const ConductRecord& r = m_records.at(row);
        // Other rows get no widget in the Guardian column and keep the model's own badge.
        if (isPendingNotice(r) && m_canLog) {
            QPushButton* send = smallButton(u"Send"_s, u"send-"_s + r.id, u"Send"_s);
            // The id is captured by value: r refers into m_records, which the next fillRecords
            // replaces, while the click may come at any time after this loop.
            connect(send, &QPushButton::clicked, this, [this, id = r.id] {
                markConductSent(m_context, id,
                                u"Recorded as sent. This notes that the guardian was told; "
                                u"no message is sent from here."_s);
            });
            QList<QWidget*> parts{new Badge(noticeLabel(r), noticeVariant(r)), send};
            // The SMS button comes in addition to Send, not in place of it, so a notice can still
            // be recorded as sent by hand where SMS is allowed.
            if (conductSmsAllowed(m_context.stores, r.schoolId)) {
                QPushButton* sms =
                    smallButton(u"SMS"_s, u"sendSms-"_s + r.id, u"Send SMS & mark sent"_s);
                sms->setToolTip(u"Send SMS & mark sent"_s);
                connect(sms, &QPushButton::clicked, this,
                        [this, id = r.id] { offerConductSms(m_context, id, this); });
                parts << sms;
            }
            placeInCell(m_table, row, 4, cellWidget(parts));
        }
        if (r.status == u"open") {
            // An open record shows its badge to every viewer of the panel; the button beside it
            // depends on the right to resolve.
            QList<QWidget*> parts{new Badge(u"Open"_s, BadgeVariant::Destructive)};
            if (m_canResolve) {
                QPushButton* resolve =
                    smallButton(u"Resolve"_s, u"resolve-"_s + r.id, u"Resolve"_s);
                connect(resolve, &QPushButton::clicked, this,
                        [this, id = r.id] { resolveConduct(m_context, id); });
                parts << resolve;
            }
            placeInCell(m_table, row, 5, cellWidget(parts));
        } else {
            // Any status other than "open" ends up here and is shown with a tick as resolved.
            auto* check = new QLabel;
            check->setPixmap(QIcon::fromTheme(u"checkmark"_s).pixmap(14, 14));
            placeInCell(m_table, row, 5, cellWidget({check, new QLabel(u"Resolved"_s)}));
        }
    }
}

} // namespace kitabora
