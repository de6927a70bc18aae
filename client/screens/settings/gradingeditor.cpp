/*
 * Edits a school's grade bands as rows of text fields. m_rows is the working copy: reload fills it
 * from the stored scale, typing writes into it, and adding or removing a band changes it and has
 * rebuildTable create all cells anew. m_dirty marks edits that have not been saved. save turns the
 * rows into bands, validates them, writes them to the store and sends the change with an undo.
 * Code that alters m_rows in number or order must call rebuildTable, because the field handlers
 * hold row numbers.
 */
#include "client/screens/settings/gradingeditor.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/icons.h"
#include "core/access/access.h"
#include "core/store/stores.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Used both for the height of each row and for the table's total height in rebuildTable; the two
// must agree or rows are cut off.
constexpr int kRowHeight = 44;

// Up to ten significant digits without trailing zeros: 80 gives "80" and 79.5 gives "79.5".
QString numberText(double value) {
    return QString::number(value, 'g', 10);
}

// Blank text means 0. Text that is no number, such as "8o" or "79,5", gives NaN, so that it
// reaches the validation as a bad value and does not pass for a cutoff of 0.
double parsedCutoff(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

QLineEdit* cellField(const QString& text, const QString& objectName,
                     const QString& accessibleName) {
    auto* field = new QLineEdit(text);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    return field;
}

} // namespace

// The member widgets start without a parent and get one from the layouts they are added to. The
// call to reload comes last because it writes to the badge, the introduction and the table.
GradingEditor::GradingEditor(AppContext& context, QWidget* parent)
    : Card({}, parent)
    , m_context(context)
    , m_systemBadge(new Badge({}, BadgeVariant::Outline))
    , m_intro(new QLabel)
    , m_table(new QTableWidget)
    , m_add(new QPushButton(QIcon::fromTheme(u"list-add"_s), u"Add Band"_s))
    , m_save(new QPushButton(QIcon::fromTheme(u"document-save"_s), u"Save Grading Config"_s)) {
    setObjectName(u"gradingEditor"_s);
    // The shared rule for labels inside cards strips the outline of outlined badges.
    setStyleSheet(u"kitabora--Badge[variant=\"outline\"] { border: 1px solid palette(mid); }"_s);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(tintedIcon(QIcon::fromTheme(u"office-chart-bar"_s), 18,
                               palette().color(QPalette::Highlight), devicePixelRatioF()));
    auto* title = new QLabel(u"Grading Configuration"_s);
    title->setObjectName(u"cardTitle"_s);
    m_systemBadge->setObjectName(u"gradingSystemBadge"_s);
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_systemBadge);
    body()->addLayout(titleRow);

    m_intro->setObjectName(u"gradingIntro"_s);
    m_intro->setProperty("muted", true);
    m_intro->setWordWrap(true);
    body()->addWidget(m_intro);

    m_table->setObjectName(u"gradingBandsTable"_s);
    m_table->setAccessibleName(u"Grading bands"_s);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table itself takes no focus, so Tab moves between the fields inside it. Selection and
    // item editing are off for the same reason: input happens in the cell widgets.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    body()->addWidget(m_table);

    m_add->setObjectName(u"addBand"_s);
    m_add->setAccessibleName(u"Add Band"_s);
    m_add->setProperty("variant", u"outline"_s);
    m_save->setObjectName(u"saveGradingConfig"_s);
    m_save->setAccessibleName(u"Save Grading Config"_s);
    m_save->setProperty("variant", u"primary"_s);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_add);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    body()->addLayout(buttons);
    body()->addStretch(1);

    connect(m_add, &QPushButton::clicked, this, &GradingEditor::addBand);
    connect(m_save, &QPushButton::clicked, this, &GradingEditor::save);
    // A switch of school reloads unconditionally and drops unsaved edits, which belong to the
    // school just left.
    connect(&m_context.school, &SchoolContext::schoolChanged, this, &GradingEditor::reload);
    connect(&m_context.school, &SchoolContext::dataVersionChanged, this, [this] {
        // Another change to the stores (a new payload) shows through, but
        // never over bands the user is still editing.
        if (!m_dirty || m_context.school.school().id != m_schoolId)
            reload();
    });
    // A new session changes what may be edited, not the bands, so the unsaved rows stay.
    connect(&m_context.user, &UserContext::sessionChanged, this, &GradingEditor::applyPermission);
    reload();
}

bool GradingEditor::canEdit() const {
    const std::optional<AppUser> user = m_context.user.user();
    return can(m_context.stores, user ? &*user : nullptr, u"action:edit-grading");
}

// Follows the system of the last loaded scale. It decides whether a points column exists and
// whether workingBands fills in points.
bool GradingEditor::hasPoints() const {
    return m_system == u"8-4-4";
}

// Replaces the working rows with the stored scale and discards any edits. It also records which
// school the rows belong to, which save relies on.
void GradingEditor::reload() {
    const School school = m_context.school.school();
    const GradingScale scale = gradingScale(m_context.stores, school.id);
    m_schoolId = school.id;
    m_system = scale.system;
    m_rows.clear();
    for (const GradeBand& band : scale.bands) {
        // The last value remembers that the band had no points at all. The text alone could not
        // tell this from a cell the user has cleared.
        m_rows.append({band.grade, numberText(band.minScore),
                       band.points ? QString::number(*band.points) : QString(), band.remark,
                       !band.points.has_value()});
    }
    m_dirty = false;

    m_systemBadge->setText(m_system);
    m_intro->setText(
        hasPoints()
            ? u"Named grades with score cutoffs and points. Every grade derivation in results and report cards reads this table."_s
            : u"CBC performance levels with score cutoffs — no points. Every grade derivation in results and report cards reads this table."_s);
    rebuildTable();
}

void GradingEditor::rebuildTable() {
    const bool points = hasPoints();
    QStringList headers{points ? u"Grade"_s : u"Level"_s, u"Min Score (%)"_s};
    if (points)
        headers.append(u"Points"_s);
    headers << u"Remark"_s << QString();
    // With points the columns run from 0 to 4 and the remove button is in 4; without them the
    // remark moves to 2 and the button to 3. The -1 is never used as a column, since each use is
    // behind a check of points.
    const int gradeCol = 0, minCol = 1, pointsCol = points ? 2 : -1;
    const int remarkCol = points ? 3 : 2, removeCol = points ? 4 : 3;

    // The old row widgets are deleted later (a remove button may still be in
    // its click); detached now, they no longer show up among the editor's fields.
    QList<QPointer<QWidget>> old;
    for (int r = 0; r < m_table->rowCount(); ++r)
        for (int c = 0; c < m_table->columnCount(); ++c)
            old.append(m_table->cellWidget(r, c));
    m_table->clear();
    m_table->setRowCount(0);
    for (const QPointer<QWidget>& w : old) {
        if (w) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
    }
    m_table->setColumnCount(int(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setRowCount(int(m_rows.size()));
    QHeaderView* header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    // Applies to every section, so it has to come before the call that makes the remark column
    // stretch.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(remarkCol, QHeaderView::Stretch);
    for (int c : {gradeCol, minCol})
        header->resizeSection(c, 150);
    if (points)
        header->resizeSection(pointsCol, 110);
    header->resizeSection(removeCol, 56);

    for (int r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows.at(r);
        // Object names and accessible names count rows from 1, whereas the handlers below use the
        // index from 0.
        const QString n = QString::number(r + 1);
        // The holder gives the field a margin inside the cell. The table owns the holder and the
        // holder owns the field, so both go when the row is dropped.
        const auto place = [this, r](int column, QWidget* w) {
            auto* holder = new QWidget;
            auto* box = new QHBoxLayout(holder);
            box->setContentsMargins(4, 4, 4, 4);
            box->addWidget(w);
            m_table->setCellWidget(r, column, holder);
        };
        // Ties a field to one member of one row through a member pointer. textEdited reports
        // typing only, not text set by code, so filling the fields does not mark the editor dirty.
        const auto track = [this, r](QLineEdit* field, QString Row::*member) {
            connect(field, &QLineEdit::textEdited, this, [this, r, member](const QString& text) {
                // Protects against a field that outlives its row for a moment, as replaced widgets
                // are deleted later.
                if (r >= m_rows.size())
                    return;
                m_rows[r].*member = text;
                // Once the user has typed in the points cell, leaving it blank means 0 and no
                // longer "no points".
                if (member == &Row::points)
                    m_rows[r].pointsAbsent = false;
                m_dirty = true;
            });
        };
        auto* grade =
            cellField(row.grade, u"bandGrade-"_s + n, headers.at(gradeCol) + u", row "_s + n);
        auto* cutoff =
            cellField(row.minScore, u"bandMinScore-"_s + n, u"Min Score (%), row "_s + n);
        cutoff->setPlaceholderText(u"0–100"_s);
        auto* remark = cellField(row.remark, u"bandRemark-"_s + n, u"Remark, row "_s + n);
        track(grade, &Row::grade);
        track(cutoff, &Row::minScore);
        track(remark, &Row::remark);
        place(gradeCol, grade);
        place(minCol, cutoff);
        place(remarkCol, remark);
        if (points) {
            auto* pts = cellField(row.points, u"bandPoints-"_s + n, u"Points, row "_s + n);
            // Refuses letters and values such as 1000 while typing, but still lets the cell be
            // empty; workingBands deals with that case.
            pts->setValidator(new QIntValidator(0, 999, pts));
            track(pts, &Row::points);
            place(pointsCol, pts);
        }
        auto* remove = new QPushButton(QIcon::fromTheme(u"edit-delete"_s), {});
        remove->setObjectName(u"removeBand-"_s + n);
        remove->setAccessibleName(u"Remove band"_s);
        remove->setToolTip(u"Remove band"_s);
        remove->setProperty("variant", u"ghost"_s);
        // The index stays right because every removal or addition rebuilds all rows with new
        // handlers.
        connect(remove, &QPushButton::clicked, this, [this, r] { removeBand(r); });
        place(removeCol, remove);
    }
    // The table shows every band at once; the page around it scrolls.
    const int frame = 2 * m_table->frameWidth();
    // Header, rows and frame together: five bands take 5 * 44 = 220 pixels plus the other two.
    // This is what allows the vertical scroll bar to be switched off.
    m_table->setFixedHeight(header->sizeHint().height() + int(m_rows.size()) * kRowHeight + frame);
    // New fields start enabled, so the permission has to be applied again after each rebuild.
    applyPermission();
}

// The search goes through the holders down to the fields and remove buttons. It covers the current
// rows only, as rebuildTable detaches the old ones.
void GradingEditor::applyPermission() {
    const bool editable = canEdit();
    m_add->setEnabled(editable);
    m_save->setEnabled(editable);
    for (QWidget* w : m_table->findChildren<QLineEdit*>())
        w->setEnabled(editable);
    for (QWidget* w : m_table->findChildren<QPushButton*>())
        w->setEnabled(editable);
}

void GradingEditor::addBand() {
    // Checked again here, so the rule does not rest on the disabled button alone.
    if (!canEdit())
        return;
    // In order: grade, cutoff, points, remark and the mark for absent points. A new band in a
    // scale with points starts with an explicit 0, so that mark is false.
    m_rows.append({{}, u"0"_s, hasPoints() ? u"0"_s : QString(), {}, false});
    m_dirty = true;
    rebuildTable();
}

void GradingEditor::removeBand(int row) {
    if (!canEdit() || row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    m_dirty = true;
    rebuildTable();
}

// Converts the text without changing it, so a failed validation leaves the user's input as typed.
// The bands keep the order of the rows.
QList<GradeBand> GradingEditor::workingBands() const {
    QList<GradeBand> bands;
    bands.reserve(m_rows.size());
    for (const Row& row : m_rows) {
        GradeBand band{row.grade, parsedCutoff(row.minScore), std::nullopt, row.remark};
        // A band loaded without points and left alone keeps none; one whose points were cleared
        // gets 0; " 7 " gives 7. In a system without points the value stays empty for each band.
        if (hasPoints() && !(row.pointsAbsent && row.points.trimmed().isEmpty()))
            band.points = row.points.trimmed().toInt(); // cleared or partial text counts as 0
        bands.append(band);
    }
    return bands;
}

// Returns true once the scale is in the local store and the change has been handed over, which is
// before the service has answered.
bool GradingEditor::save() {
    if (!canEdit())
        return false;
    const QList<GradeBand> bands = workingBands();
    // An empty text means the bands are valid; otherwise it is the message for the toast, and the
    // store stays untouched.
    const QString problem = validateGradingBands(bands);
    if (!problem.isEmpty()) {
        m_context.toasts.error(u"Grading config not saved"_s, problem);
        return false;
    }
    const School school = m_context.school.school();
    const GradingScale scale{m_system, bands};
    // Taken before setGradingScale, so a refusal can bring back the former scales.
    StoreUndo undo = StoreUndo::of(m_context.stores.grading.scales);
    setGradingScale(m_context.stores, m_schoolId, scale);
    // Clears m_dirty and shows the scale as stored, before refresh makes the change known to
    // others.
    reload();
    m_context.school.refresh();
    // "Saved" only once the school service has stored it.
    Toasts& toasts = m_context.toasts;
    // Put together now and captured by value. The callback uses this text and the toasts, not the
    // editor, so it still works if the editor has been closed when the answer comes.
    const QString description = m_system + u" scale for "_s + school.name + u" updated."_s;
    m_context.changes.send({u"grading"_s,
                            toJson(scale),
                            std::move(undo),
                            u"Grading config not saved"_s,
                            [&toasts, description](const QJsonObject&) {
                                toasts.success(u"Grading configuration saved"_s, description);
                            },
                            {}});
    return true;
}

} // namespace kitabora
