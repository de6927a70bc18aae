/*
 * Lays out an error notice as a row of icon, stacked texts and action button. The constructor
 * builds every part once, and setContent only changes texts and visibility, so an alert can be
 * refilled at any time. The getters read the labels back, as no separate copy of the texts is
 * kept.
 */
#include "client/widgets/alert.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

Alert::Alert(QWidget* parent)
    : QFrame(parent)
    , m_title(new QLabel)
    , m_text(new QLabel)
    , m_detail(new QLabel)
    , m_action(new QPushButton(QIcon::fromTheme(u"view-refresh"_s), QString())) {
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleDescription(u"Alert"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setObjectName(u"alertIcon"_s);
    icon->setPixmap(QIcon::fromTheme(u"dialog-error"_s).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title->setObjectName(u"alertTitle"_s);
    m_title->setWordWrap(true);
    m_text->setObjectName(u"alertText"_s);
    // Shown literally, so markup characters in a message appear as typed; only the detail line
    // below is always read as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_detail->setObjectName(u"alertDetail"_s);
    m_detail->setTextFormat(Qt::RichText);
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    texts->addWidget(m_detail);
    // The inner layout belongs to no widget until here; adding it makes the three labels children
    // of the alert, which then deletes them.
    row->addLayout(texts, 1);

    m_action->setObjectName(u"alertAction"_s);
    m_action->setProperty("variant", u"outline"_s);
    m_action->setProperty("size", u"small"_s);
    m_action->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_action, 0, Qt::AlignTop);
    // A click is passed on as the alert's own signal, so users need not know the button.
    connect(m_action, &QPushButton::clicked, this, &Alert::actionTriggered);
    setContent({}, {});
}

// Replaces all four parts: a call that omits detail or action clears and hides the one set before,
// and a later call with text brings it back.
void Alert::setContent(const QString& title, const QString& text, const QString& detailHtml,
                       const QString& action) {
    m_title->setText(title);
    m_text->setText(text);
    m_detail->setText(detailHtml);
    m_detail->setVisible(!detailHtml.isEmpty());
    m_action->setText(action);
    m_action->setAccessibleName(action);
    m_action->setVisible(!action.isEmpty());
}

QString Alert::title() const {
    return m_title->text();
}

QString Alert::text() const {
    return m_text->text();
}

QString Alert::detailHtml() const {
    return m_detail->text();
}

} // namespace kitabora
