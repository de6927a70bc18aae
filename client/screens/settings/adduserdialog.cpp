/*
 * Collects a new account in a modal dialog and passes it on once accountProblem has no objection.
 * The constructor fills the role and stream choices; submit turns the fields into an AppUser, then
 * either shows the problem and stays open, or closes and emits accountEntered. Id and status are
 * left to the receiver. The stores are held by reference and must outlive the dialog.
 */
#include "client/screens/settings/adduserdialog.h"

#include "client/widgets/dialogfooter.h"
#include "core/access/accounts.h"
#include "core/access/roles.h"
#include "core/school/structure.h"
#include "core/store/stores.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QLineEdit* textField(const QString& objectName, const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(name);
    field->setMaxLength(200);
    return field;
}

} // namespace

AddUserDialog::AddUserDialog(const Stores& stores, const QString& schoolId, QWidget* parent)
    : QDialog(parent)
    , m_stores(stores)
    , m_schoolId(schoolId) {
    setObjectName(u"addUserDialog"_s);
    setWindowTitle(u"Add user"_s);
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = textField(u"newUserName"_s, u"Name"_s, this);
    m_email = textField(u"newUserEmail"_s, u"Email"_s, this);
    m_phone = textField(u"newUserPhone"_s, u"Phone"_s, this);
    m_role = new QComboBox(this);
    m_role->setObjectName(u"newUserRole"_s);
    m_role->setAccessibleName(u"Role"_s);
    // The label is what the user sees; the raw role is stored as item data, which is what submit
    // and the role handler read.
    for (const QString& role : accountRoles())
        m_role->addItem(roleLabel(role), role);
    // Set before the role handler is connected, so the handler does not run for it. The stream box
    // is enabled from the start, which suits a teacher.
    m_role->setCurrentIndex(int(accountRoles().indexOf(u"teacher"_s)));
    m_stream = new QComboBox(this);
    m_stream->setObjectName(u"newUserClassTeacherOf"_s);
    m_stream->setAccessibleName(u"Class teacher of"_s);
    // Carries no data, so its id reads as an empty string and submit adds no assignment.
    m_stream->addItem(u"None"_s);
    for (const Stream& stream : stores.structure.streams)
        if (stream.schoolId == schoolId)
            m_stream->addItem(stream.name, stream.id);
    form->addRow(u"Name"_s, m_name);
    form->addRow(u"Email"_s, m_email);
    form->addRow(u"Phone"_s, m_phone);
    form->addRow(u"Role"_s, m_role);
    form->addRow(u"Class teacher of"_s, m_stream);
    layout->addLayout(form);
    // Only staff teach a class.
    connect(m_role, &QComboBox::currentIndexChanged, this, [this] {
        const QString role = m_role->currentData().toString();
        m_stream->setEnabled(role != u"parent" && role != u"bursar" && role != u"admin");
    });

    m_error = addDialogError(this, layout, u"addUserError"_s);
    m_add = addDialogFooter(this, layout, u"cancelAddUser"_s, u"Add user"_s, u"confirmAddUser"_s);
    connect(m_add, &QPushButton::clicked, this, &AddUserDialog::submit);
}

void AddUserDialog::submit() {
    AppUser account;
    account.schoolId = m_schoolId;
    account.name = m_name->text().trimmed();
    account.email = m_email->text().trimmed();
    account.phone = m_phone->text().trimmed();
    account.role = m_role->currentData().toString();
    // A disabled box keeps its last choice. Someone who picks a stream and then switches the role
    // to "bursar" must not get the assignment, so the enabled state decides.
    const QString streamId = m_stream->isEnabled() ? m_stream->currentData().toString() : QString();
    if (!streamId.isEmpty()) {
        const std::optional<Stream> stream = streamById(m_stores, streamId);
        UserAssignment a;
        a.type = u"classTeacherOf"_s;
        a.classId = stream ? stream->classId : QString();
        a.streamId = streamId;
        account.assignments.append(a);
    }
    if (const std::optional<QString> problem = accountProblem(m_stores, account)) {
        m_error->setText(*problem);
        m_error->show();
        return;
    }
    // Closing first means the receiver runs with the dialog already hidden. Emitting afterwards is
    // fine even with WA_DeleteOnClose, because that deletion waits for the event loop.
    accept();
    Q_EMIT accountEntered(account);
}

} // namespace kitabora
