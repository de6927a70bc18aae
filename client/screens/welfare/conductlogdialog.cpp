/*
 * Collects one incident or merit against a fixed student and hands it to logConduct. The type
 * drives the form: changing it refills the categories and rewords the action field, after which
 * updateSave decides whether Save is available. The form gets its first values from resetForm,
 * called last in the constructor, and returns to them after each successful save. save() checks
 * the button's state and the acting user again before it builds the input, so it can also be
 * called directly.
 */
#include "client/screens/welfare/conductlogdialog.h"

#include "client/screens/welfare/conductactions.h"
#include "client/widgets/switch.h"
#include "core/school/reference.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QDate referenceDay() {
    // New records start on the fixed kReferenceDate, not on the computer's current day.
    return QDate::fromString(kReferenceDate, Qt::ISODate);
}

QLabel* muted(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

} // namespace

ConductLogDialog::ConductLogDialog(AppContext& context, const Student& student, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_student(student)
    , m_kind(new QComboBox)
    , m_date(new QDateEdit)
    , m_category(new QComboBox)
    , m_description(new QPlainTextEdit)
    , m_actionLabel(new QLabel)
    , m_action(new QLineEdit)
    , m_notify(new Switch(u"Notify the guardian"_s))
    , m_save(new QPushButton(u"Save Record"_s)) {
    setObjectName(u"conductLogDialog"_s);
    setWindowTitle(u"Log a record — "_s + student.name);
    setMinimumWidth(460);

    m_kind->setObjectName(u"recordType"_s);
    m_kind->setAccessibleName(u"Record type"_s);
    // The second argument is the stored kind. fillCategories and save read this data, so the
    // visible words can change without altering what is logged.
    m_kind->addItem(u"Incident"_s, u"incident"_s);
    m_kind->addItem(u"Merit"_s, u"merit"_s);
    m_date->setObjectName(u"recordDate"_s);
    m_date->setAccessibleName(u"Date"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_category->setObjectName(u"recordCategory"_s);
    m_category->setAccessibleName(u"Category"_s);
    m_category->setPlaceholderText(u"Select a category"_s);
    m_description->setObjectName(u"recordDescription"_s);
    m_description->setAccessibleName(u"What happened"_s);
    // Tab moves on to the next field instead of typing a tab into the description.
    m_description->setTabChangesFocus(true);
    // Three text lines plus 16 pixels for the frame and margins: a line spacing of 17 gives 67.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 16);
    m_action->setObjectName(u"recordAction"_s);
    m_notify->setObjectName(u"notifyGuardian"_s);
    m_save->setObjectName(u"saveRecord"_s);
    m_save->setAccessibleName(u"Save Record"_s);
    m_save->setProperty("variant", u"primary"_s);

    auto* title = new QLabel(windowTitle());
    title->setObjectName(u"cardTitle"_s);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(u"Type"_s, m_kind);
    form->addRow(u"Date"_s, m_date);
    form->addRow(u"Category"_s, m_category);
    form->addRow(u"What happened"_s, m_description);
    form->addRow(m_actionLabel, m_action);

    auto* notifyRow = new QHBoxLayout;
    auto* notifyTexts = new QVBoxLayout;
    notifyTexts->setSpacing(2);
    notifyTexts->addWidget(new QLabel(u"Notify the guardian"_s));
    notifyTexts->addWidget(muted(u"Also controls whether this record is visible in the parent "
                                 u"portal."_s));
    notifyRow->addLayout(notifyTexts, 1);
    notifyRow->addWidget(m_notify, 0, Qt::AlignVCenter);

    auto* cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"cancelRecord"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    column->addWidget(title);
    column->addLayout(form);
    column->addLayout(notifyRow);
    column->addLayout(buttons);

    // Categories are refilled before Save is judged, because the old choice belongs to the other
    // type's list. Text already typed in the description and action fields survives the switch.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        fillCategories();
        updateSave();
    });
    connect(m_category, &QComboBox::currentIndexChanged, this, &ConductLogDialog::updateSave);
    connect(m_description, &QPlainTextEdit::textChanged, this, &ConductLogDialog::updateSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ConductLogDialog::save);
    resetForm();
}

void ConductLogDialog::fillCategories() {
    const bool merit = m_kind->currentData().toString() == u"merit";
    // A new type starts with no category chosen.
    m_category->clear();
    m_category->addItems(merit ? meritCategories() : incidentCategories());
    // With index -1 the placeholder shows and currentText() is empty, which keeps Save disabled
    // until the user picks a category.
    m_category->setCurrentIndex(-1);
    m_actionLabel->setText(merit ? u"Recognition given"_s : u"Action taken"_s);
    m_action->setAccessibleName(m_actionLabel->text());
}

void ConductLogDialog::updateSave() {
    // Both texts are trimmed for the test, so a description of spaces alone doesn't count. The
    // action field is optional and isn't looked at.
    m_save->setEnabled(!m_category->currentText().trimmed().isEmpty() &&
                       !m_description->toPlainText().trimmed().isEmpty());
}

void ConductLogDialog::resetForm() {
    {
        // Signals are held back so the refill happens once, through the direct call below. That
        // call is needed in any case: when Incident is already current, setting index 0 emits
        // nothing, and on first use the category list would stay empty.
        const QSignalBlocker quiet(m_kind);
        m_kind->setCurrentIndex(0);
    }
    m_date->setDate(referenceDay());
    fillCategories();
    m_description->clear();
    m_action->clear();
    m_notify->setChecked(false);
    updateSave();
}

bool ConductLogDialog::save() {
    // Callers other than the button get the same conditions: without a category, a description or
    // a staff id, nothing is logged and the form is left as it is.
    if (!m_save->isEnabled() || !actingStaffId(m_context))
        return false;
    ConductInput input;
    input.schoolId = m_student.schoolId;
    input.studentId = m_student.id;
    input.kind = m_kind->currentData().toString();
    input.date = m_date->date().toString(Qt::ISODate);
    input.category = m_category->currentText();
    input.description = m_description->toPlainText();
    input.action = m_action->text();
    input.notifyParent = m_notify->isChecked();
    // When the record isn't taken, the dialog stays open with everything the user entered.
    if (!logConduct(m_context, input))
        return false;
    // Clearing before closing means that a dialog shown again starts from the defaults.
    resetForm();
    accept();
    return true;
}

} // namespace kitabora
