/*
 * Asks for one account's password in a modal dialog; the button and the Enter key both lead to
 * submit, which closes the dialog and then emits what was typed.
 */
#include "client/frame/passwordprompt.h"

#include "client/widgets/dialogfooter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

PasswordPrompt::PasswordPrompt(const QString& accountName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"passwordPrompt"_s);
    setWindowTitle(u"Sign in"_s);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    auto* heading = new QLabel(u"Password for "_s + accountName, this);
    heading->setObjectName(u"passwordPromptHeading"_s);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    m_field = new QLineEdit(this);
    m_field->setObjectName(u"passwordField"_s);
    m_field->setAccessibleName(u"Password"_s);
    m_field->setPlaceholderText(u"Password"_s);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setMaxLength(256);
    layout->addWidget(m_field);

    m_signIn =
        addDialogFooter(this, layout, u"passwordCancel"_s, u"Sign in"_s, u"passwordSignIn"_s);
    // The field starts empty and textChanged has not fired yet, so the button is disabled by hand.
    m_signIn->setEnabled(false);
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_signIn->setEnabled(!text.isEmpty()); });
    connect(m_signIn, &QPushButton::clicked, this, &PasswordPrompt::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &PasswordPrompt::submit);
    setMinimumWidth(360);
}

void PasswordPrompt::submit() {
    // Enter arrives here even while the button is disabled. A second call for the same key press
    // also stops here, since the first has cleared the field.
    if (m_field->text().isEmpty())
        return;
    // Copied before the field is cleared. Receivers get the password after the dialog has been
    // accepted.
    const QString password = m_field->text();
    m_field->clear();
    accept();
    Q_EMIT passwordEntered(password);
}

} // namespace kitabora
