/*
 * Asks for the current password and a new one twice, checks them locally and sends the change.
 * save stops at the first failed check, shows its text and leaves the dialog open with the fields
 * as typed. Once the checks pass it hands the payload to Changes and closes without waiting for
 * the answer, so success is shown as a toast and not in the dialog.
 */
#include "client/frame/changepassworddialog.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/widgets/dialogfooter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr int kMinimumLength = 8;

QLineEdit* passwordField(const QString& objectName, const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(256);
    return field;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context) {
    setObjectName(u"changePasswordDialog"_s);
    setWindowTitle(u"Change password"_s);
    setModal(true);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_current = passwordField(u"currentPasswordField"_s, u"Current password"_s, this);
    m_new = passwordField(u"newPasswordField"_s, u"New password"_s, this);
    m_repeat = passwordField(u"repeatPasswordField"_s, u"Repeat new password"_s, this);
    form->addRow(u"Current password"_s, m_current);
    form->addRow(u"New password"_s, m_new);
    form->addRow(u"Repeat new password"_s, m_repeat);
    layout->addLayout(form);
    m_error = addDialogError(this, layout, u"changePasswordError"_s);
    m_save = addDialogFooter(this, layout, u"cancelChangePassword"_s, u"Change password"_s,
                             u"saveChangePassword"_s);
    connect(m_save, &QPushButton::clicked, this, &ChangePasswordDialog::save);
}

void ChangePasswordDialog::save() {
    const auto refuse = [this](const QString& text) {
        m_error->setText(text);
        m_error->show();
    };
    if (m_current->text().isEmpty())
        return refuse(u"Enter your current password."_s);
    // size counts UTF-16 units, not visible characters, and spaces count too: 7 units are refused,
    // 8 pass.
    if (m_new->text().size() < kMinimumLength)
        return refuse(u"The new password needs at least %1 characters."_s.arg(kMinimumLength));
    if (m_new->text() != m_repeat->text())
        return refuse(u"The two new passwords differ."_s);
    // The texts are copied into the payload before the fields are cleared; the other order would
    // send empty passwords.
    const QJsonObject payload{{u"currentPassword"_s, m_current->text()},
                              {u"newPassword"_s, m_new->text()}};
    m_current->clear();
    m_new->clear();
    m_repeat->clear();
    // The callback captures the toasts and not this, because the dialog may be gone when the
    // answer arrives.
    Toasts& toasts = m_context.toasts;
    // This dialog changes no store before sending, so the undo is empty.
    m_context.changes.send(Change{u"account-password"_s,
                                  payload,
                                  StoreUndo{},
                                  u"Could not change the password"_s,
                                  [&toasts](const QJsonObject&) {
                                      toasts.success(
                                          u"Password changed"_s,
                                          u"Use the new password the next time you sign in."_s);
                                  },
                                  {}});
    accept();
}

} // namespace kitabora
