/*
 * Builds the dialog that logs an e-mail or WhatsApp message and passes its fields to
 * composeAndLog. The constructor leaves the audience list empty, so the dialog has to be opened
 * through openFresh, which fills it for the current school. Each audience carries a key as item
 * data, and that key, not the visible label, is what gets sent. Cancel leaves the fields alone,
 * while send closes the dialog and then resets them.
 */
#include "client/screens/communication/composedialog.h"

#include "client/frame/appcontext.h"
#include "client/screens/communication/communicationactions.h"
#include "client/session/schoolcontext.h"
#include "core/school/structure.h"
#include "core/store/stores.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

ComposeDialog::ComposeDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_channel(new QComboBox)
    , m_audience(new QComboBox)
    , m_message(new QPlainTextEdit)
    , m_send(new QPushButton(u"Send"_s)) {
    setObjectName(u"composeDialog"_s);
    setWindowTitle(u"Compose Message"_s);
    setMinimumWidth(460);

    m_channel->setObjectName(u"composeChannel"_s);
    m_channel->setAccessibleName(u"Channel"_s);
    m_channel->addItem(u"Email"_s);
    m_channel->addItem(u"WhatsApp"_s);
    m_audience->setObjectName(u"composeAudience"_s);
    m_audience->setAccessibleName(u"Audience"_s);
    m_message->setObjectName(u"composeMessage"_s);
    m_message->setAccessibleName(u"Message"_s);
    m_message->setPlaceholderText(u"Type your message…"_s);
    // Tab moves on to the buttons instead of typing a tab character into the message.
    m_message->setTabChangesFocus(true);
    const QFontMetrics metrics(m_message->font());
    // Room for four lines of text plus 16 pixels for the frame and margins.
    m_message->setFixedHeight(metrics.lineSpacing() * 4 + 16);

    auto* title = new QLabel(u"Compose Message"_s);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() + 2);
    big.setBold(true);
    title->setFont(big);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(u"Channel"_s, m_channel);
    form->addRow(u"Audience"_s, m_audience);
    form->addRow(u"Message"_s, m_message);

    auto* cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"composeCancel"_s);
    cancel->setAccessibleName(u"Cancel"_s);
    m_send->setObjectName(u"composeSend"_s);
    m_send->setAccessibleName(u"Send"_s);
    m_send->setProperty("primary", true);
    // The message starts empty, and textChanged does not fire until someone types, so the button
    // must start disabled.
    m_send->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(title);
    column->addLayout(form);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &ComposeDialog::send);
    connect(m_message, &QPlainTextEdit::textChanged, this,
            [this] { m_send->setEnabled(!m_message->toPlainText().trimmed().isEmpty()); });
}

// open() returns at once, so the result arrives through accept or reject and not through a return
// value.
void ComposeDialog::openFresh() {
    fillAudiences();
    open();
}

void ComposeDialog::fillAudiences() {
    const QString schoolId = m_context.school.school().id;
    // The count check matters on the first opening, when m_schoolId is still empty and could equal
    // the school's id while the list has no entries.
    if (schoolId == m_schoolId && m_audience->count() > 0)
        return; // keep what Cancel left
    m_schoolId = schoolId;
    m_audience->clear();
    m_audience->addItem(u"All parents"_s, u"all-parents"_s);
    m_audience->addItem(u"All staff"_s, u"all-staff"_s);
    m_audience->addItem(u"Parents with fee balances"_s, u"balances"_s);
    // Class audiences are keyed by name: a class called "Grade 4" is listed as "Grade 4 parents"
    // with the key "class:Grade 4".
    for (const SchoolClass& c : classesOf(m_context.stores, schoolId))
        m_audience->addItem(c.name + u" parents"_s, QString(u"class:"_s + c.name));
    m_audience->setCurrentIndex(0);
}

void ComposeDialog::send() {
    const QString body = m_message->toPlainText();
    // The same test that enables the button, repeated so that a blank message cannot get through
    // by another call.
    if (body.trimmed().isEmpty())
        return;
    composeAndLog(m_context, m_channel->currentText(), m_audience->currentData().toString(), body);
    accept();
    reset();
}

// Clearing the message fires textChanged, which disables Send again. The audience list itself
// stays, as m_schoolId still matches.
void ComposeDialog::reset() {
    m_channel->setCurrentIndex(0);
    m_audience->setCurrentIndex(0);
    m_message->clear();
}

} // namespace kitabora
