/*
 * Previews an SMS to a guardian and sends it on confirmation. The constructor asks planConductSms
 * for a plan and reads the credit balance once, then shows either the message with its cost or the
 * plan's refusal. Sending is possible only with a planned message that the balance covers. The
 * click passes the record id, not the previewed text, to sendConductSms and closes the dialog
 * without waiting for an outcome.
 */
#include "client/screens/welfare/conductsmsdialog.h"

#include "client/frame/appcontext.h"
#include "client/screens/welfare/conductactions.h"
#include "client/session/schoolcontext.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsmoney.h"
#include "core/welfare/conductsms.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

ConductSmsDialog::ConductSmsDialog(AppContext& context, const QString& recordId, QWidget* parent)
    : QDialog(parent)
    , m_send(new QPushButton(conductSmsButtonText())) {
    setObjectName(u"conductSmsDialog"_s);
    setWindowTitle(u"Send SMS to guardian"_s);
    setMinimumWidth(460);
    const QString schoolId = context.school.school().id;
    const ConductSmsPlan plan = planConductSms(context.stores, schoolId, recordId);
    const qint64 balance = creditBalance(context.stores, schoolId);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    auto* heading = new QLabel(u"Send SMS to guardian"_s);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() + 2);
    big.setBold(true);
    heading->setFont(big);
    column->addWidget(heading);

    auto* note = new QLabel;
    note->setObjectName(u"conductSmsNote"_s);
    note->setWordWrap(true);
    // A plan without a batch is a refusal: the recipient, text and cost rows are left out and the
    // note carries the reason.
    bool canSend = plan.batch.has_value();
    if (plan.batch) {
        auto* to = new QLabel(u"To: "_s + plan.guardianName + u" · "_s + plan.phone);
        to->setObjectName(u"conductSmsRecipient"_s);
        // value(0) yields an empty string for an empty list, where at(0) would be an error.
        auto* text = new QLabel(plan.batch->texts.value(0));
        text->setObjectName(u"conductSmsText"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setFrameShape(QFrame::StyledPanel);
        text->setMargin(8);
        auto* cost = new QLabel(u"Cost: KES "_s + twoDecimals(plan.estimate.cost) +
                                u" · Credit: KES "_s + twoDecimals(balance));
        cost->setObjectName(u"conductSmsCost"_s);
        cost->setProperty("muted", true);
        column->addWidget(to);
        column->addWidget(text);
        column->addWidget(cost);
        // The comparison is strict, so a message costing exactly the remaining credit can still be
        // sent.
        if (plan.estimate.cost > balance) {
            canSend = false;
            note->setText(u"The SMS credit is too low for this message. Top up first."_s);
        } else {
            note->setText(u"The notice is marked sent only when the gateway accepts the "
                          u"message."_s);
            note->setProperty("muted", true);
        }
    } else {
        note->setText(plan.refusal);
    }
    column->addWidget(note);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Cancel);
    m_send->setObjectName(u"conductSmsSend"_s);
    // Screen readers get a single "&" here, because the visible label doubles it.
    m_send->setAccessibleName(u"Send SMS & mark sent"_s);
    m_send->setProperty("variant", u"primary"_s);
    m_send->setEnabled(canSend);
    buttons->addButton(m_send, QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The id is copied, but the context is held by reference and must outlive the dialog.
    connect(m_send, &QPushButton::clicked, this, [this, &context, recordId] {
        m_send->setEnabled(false); // one send per click
        sendConductSms(context, recordId);
        accept();
    });
    column->addWidget(buttons);
}

void offerConductSms(AppContext& context, const QString& recordId, QWidget* parent) {
    auto* dialog = new ConductSmsDialog(context, recordId, parent);
    // open() returns at once, so the dialog can't live on the stack; this attribute has Qt delete
    // it after it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QString conductSmsButtonText() {
    return u"Send SMS && mark sent"_s;
}

} // namespace kitabora
