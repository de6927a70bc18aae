/*
 * Builds the texts and two dialogs the mark entry screen opens over a sheet. The submit dialog is
 * a two-way exchange: its primary button emits a signal and leaves the dialog open, and the screen
 * then drives the busy state and closes it when the service has answered. The audit dialog goes
 * one way: it copies a finished trail into labels once and does not follow later changes. Both
 * leave timestamps to the caller, which formats them with the date function here before passing
 * them in.
 */
#include "client/screens/marks/markdialogs.h"

#include "client/widgets/card.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace kitabora {

QString displayDateTime(const QString& stamp) {
    // The stamp is tried with milliseconds first, then without; text that fits neither form comes
    // back unchanged, so a caller needs no check of its own.
    QDateTime moment = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(stamp, Qt::ISODate);
    if (!moment.isValid())
        return stamp;
    // The locale fixes the month names and the zone is still the machine's: on a computer at
    // UTC+3, "2026-08-12T16:45:00Z" gives "12 Aug 2026, 19:45".
    const QLocale kenya(QLocale::English, QLocale::Kenya);
    return kenya.toString(moment.toLocalTime(), u"d MMM yyyy, HH:mm"_s);
}

namespace {

QLabel* wrapped(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// A small icon before a line of text.
QWidget* iconLine(const QString& iconName, const QString& text, const QString& objectName) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(QIcon::fromTheme(iconName).pixmap(14, 14));
    layout->addWidget(icon);
    // The object name goes on the text label, not on the row, so a lookup by name finds the words
    // themselves. The stretch below gives the label all the width the icon leaves.
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setProperty("muted", true);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

SubmitConfirmation::SubmitConfirmation(const QString& text, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"submitConfirmation"_s);
    setWindowTitle(u"Submit marks for grading?"_s);
    auto* title = new QLabel(u"Submit marks for grading?"_s);
    title->setObjectName(u"cardTitle"_s);
    m_text = wrapped(text, u"submitConfirmationText"_s);
    m_keep = new QPushButton(u"Keep editing"_s);
    m_keep->setObjectName(u"keepEditing"_s);
    m_keep->setProperty("variant", u"outline"_s);
    // A single & in button text marks a shortcut letter, so it is doubled to be drawn; the
    // accessible name is plain text and takes one.
    m_submit = new QPushButton(QIcon::fromTheme(u"document-send"_s), u"Submit && Lock"_s);
    m_submit->setObjectName(u"confirmSubmit"_s);
    m_submit->setAccessibleName(u"Submit & Lock"_s);
    m_submit->setProperty("variant", u"primary"_s);
    connect(m_keep, &QPushButton::clicked, this, &QDialog::reject);
    // Only the signal is sent here. The dialog must stay open to show progress until the screen
    // closes it.
    connect(m_submit, &QPushButton::clicked, this, &SubmitConfirmation::submitRequested);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_keep);
    buttons->addWidget(m_submit);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(m_text);
    column->addLayout(buttons);
    setMinimumWidth(480);
}

QString SubmitConfirmation::text() const {
    return m_text->text();
}

void SubmitConfirmation::setBusy(bool busy) {
    // Both buttons go off together, so one confirmation cannot send two submissions. The screen
    // also calls this with false, which must restore the label as well as the buttons.
    m_submit->setEnabled(!busy);
    m_keep->setEnabled(!busy);
    m_submit->setText(busy ? u"Submitting…"_s : u"Submit && Lock"_s);
}

AuditTrailDialog::AuditTrailDialog(const AuditTrail& trail, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"auditTrail"_s);
    const QString heading = u"Mark Audit Trail — "_s + trail.studentName;
    setWindowTitle(heading);
    auto* title = new QLabel(heading);
    title->setObjectName(u"cardTitle"_s);

    auto* inner = new QWidget;
    auto* boxes = new QVBoxLayout(inner);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(10);
    // Texts are copied into the labels, so the trail may be a local of the caller.
    for (const AuditTrail::Entry& e : trail.entries) {
        auto* box = new Card;
        box->setObjectName(u"auditEntry"_s);
        auto* top = new QHBoxLayout;
        auto* label = new QLabel(e.label);
        label->setObjectName(u"auditLabel"_s);
        // Bold is set on a copy of the label's own font, which keeps its family and size.
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* score = new QLabel(e.score);
        score->setObjectName(u"auditScore"_s);
        score->setFont(bold);
        top->addWidget(label);
        top->addStretch(1);
        top->addWidget(score);
        box->body()->addLayout(top);
        box->body()->addWidget(
            iconLine(u"checkmark"_s, e.enteredBy + u" · "_s + e.enteredAt, u"auditEntered"_s));
        if (e.editedAt)
            box->body()->addWidget(
                iconLine(u"dialog-information"_s, u"Edited "_s + *e.editedAt, u"auditEdited"_s));
        else
            box->body()->addWidget(iconLine(
                u"dialog-information"_s, u"Never edited since first entry."_s, u"auditEdited"_s));
        boxes->addWidget(box);
    }
    if (trail.submission) {
        auto* box = new Card;
        box->setObjectName(u"auditSubmission"_s);
        auto* label = new QLabel(u" Submission"_s);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        box->body()->addWidget(label);
        auto* line = new QLabel(*trail.submission);
        line->setObjectName(u"auditSubmissionLine"_s);
        line->setProperty("muted", true);
        box->body()->addWidget(line);
        boxes->addWidget(box);
    }
    // The stretch takes spare height, so a short trail stays at the top instead of spreading out.
    boxes->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);

    auto* close = new QPushButton(u"Close"_s);
    close->setObjectName(u"closeAuditTrail"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);
    resize(520, 480);
}

} // namespace kitabora
