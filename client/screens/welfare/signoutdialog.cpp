/*
 * Collects who leaves, when and why, and hands it to signOutNow. The constructor leaves the
 * student list empty: refillStudents has to run before a boarder can be chosen, and it also names
 * the authorising member of staff. updateButton keeps the submit button in step with the student
 * and the reason, and submit relies on that state as its check of the form. After a sign-out the
 * form is reset, so the same dialog can be used again.
 */
#include "client/screens/welfare/signoutdialog.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/welfare/boardingactions.h"
#include "client/screens/welfare/conductactions.h"
#include "client/session/schoolcontext.h"
#include "core/people/staff.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

SignOutDialog::SignOutDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_student(new QComboBox)
    , m_outAt(new QLineEdit)
    , m_expectedBack(new QLineEdit)
    , m_reason(new QPlainTextEdit)
    , m_authorised(new QLabel)
    , m_submit(new QPushButton(u"Sign Out"_s)) {
    setObjectName(u"signOutDialog"_s);
    setWindowTitle(u"Sign a boarder out"_s);
    setMinimumWidth(460);

    m_student->setObjectName(u"signOutStudent"_s);
    m_student->setAccessibleName(u"Student"_s);
    m_student->setPlaceholderText(u"Select a boarder"_s);
    m_outAt->setObjectName(u"signOutLeaving"_s);
    m_outAt->setAccessibleName(u"Leaving"_s);
    m_expectedBack->setObjectName(u"signOutExpectedBack"_s);
    m_expectedBack->setAccessibleName(u"Expected back"_s);
    m_reason->setObjectName(u"signOutReason"_s);
    m_reason->setAccessibleName(u"Reason"_s);
    // Tab moves on to the next field instead of putting a tab character into the reason.
    m_reason->setTabChangesFocus(true);
    // Room for two lines plus 16 pixels: a line spacing of 17 gives a height of 50.
    m_reason->setFixedHeight(QFontMetrics(m_reason->font()).lineSpacing() * 2 + 16);
    m_authorised->setObjectName(u"signOutAuthorised"_s);
    m_authorised->setProperty("muted", true);
    m_authorised->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(u"Student"_s, m_student);
    form->addRow(u"Leaving"_s, m_outAt);
    form->addRow(u"Expected back"_s, m_expectedBack);
    form->addRow(u"Reason"_s, m_reason);

    auto* cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"cancelSignOut"_s);
    cancel->setAccessibleName(u"Cancel"_s);
    m_submit->setObjectName(u"confirmSignOut"_s);
    m_submit->setAccessibleName(u"Sign Out"_s);
    m_submit->setProperty("variant", u"primary"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_submit);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addLayout(form);
    column->addWidget(m_authorised);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &SignOutDialog::submit);
    connect(m_student, &QComboBox::currentIndexChanged, this, &SignOutDialog::updateButton);
    connect(m_reason, &QPlainTextEdit::textChanged, this, &SignOutDialog::updateButton);
    // Runs after the connections and widgets are in place; it sets the default times and leaves
    // the button disabled, as no student is chosen.
    resetForm();
}

void SignOutDialog::refillStudents() {
    const Stores& stores = m_context.stores;
    const QString schoolId = m_context.school.school().id;
    // Read before the list is cleared, because clearing loses the current item.
    const QString chosen = m_student->currentData().toString();
    {
        // Without the blocker, updateButton would run on a half-filled list; it is called once at
        // the end instead.
        const QSignalBlocker quiet(m_student);
        m_student->clear();
        for (const Student& s : signOutCandidates(stores, schoolId))
            m_student->addItem(s.name + u" — "_s + s.className, s.id);
        // A chosen student who is no longer a candidate gives -1 from findData, so the placeholder
        // shows again.
        m_student->setCurrentIndex(chosen.isEmpty() ? -1 : m_student->findData(chosen));
    }
    const std::optional<QString> staffId = actingStaffId(m_context);
    // "you" stays when there is no acting staff id or no member of this school's staff has it.
    QString name = u"you"_s;
    if (staffId)
        for (const StaffMember& m : stores.staff.members)
            if (m.schoolId == schoolId && m.id == *staffId)
                name = m.name;
    m_authorised->setText(u"Authorised by "_s + name + u"."_s);
    updateButton();
}

void SignOutDialog::resetForm() {
    m_student->setCurrentIndex(-1);
    m_outAt->setText(kReferenceDate + u" 10:15"_s);
    m_expectedBack->setText(kReferenceDate + u" 17:00"_s);
    m_reason->clear();
    updateButton();
}

// A reason made up of spaces counts as empty. The two times play no part here.
void SignOutDialog::updateButton() {
    m_submit->setEnabled(m_student->currentIndex() >= 0 &&
                         !m_reason->toPlainText().trimmed().isEmpty());
}

bool SignOutDialog::submit() {
    // submit is public and can be called without a click, so the button's state is checked here
    // too. This way out shows no message.
    if (!m_submit->isEnabled() || !actingStaffId(m_context))
        return false;
    SignOutInput input;
    input.studentId = m_student->currentData().toString();
    input.outAt = m_outAt->text();
    input.expectedBackAt = m_expectedBack->text();
    input.reason = m_reason->toPlainText();
    // On a refusal the dialog stays open with the entries as they were, so they can be changed and
    // sent again.
    if (!signOutNow(m_context, input)) {
        m_context.toasts.error(
            u"Could not sign out"_s,
            u"Only allocated boarders who are currently in can be signed out."_s);
        return false;
    }
    // The reset follows accept, so slots connected directly to the accepted signal still find the
    // entered values.
    accept();
    resetForm();
    return true;
}

} // namespace kitabora
