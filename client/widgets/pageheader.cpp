/*
 * Puts a text column and a wrapping row of actions into one box layout and switches its direction
 * as the width crosses a threshold. Empty parts are hidden so that they take no space, and the
 * methods that fill them show them again. Actions passed to the constructor go through addAction,
 * as later ones do.
 */
#include "client/widgets/pageheader.h"

#include "client/widgets/flowlayout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace kitabora {

PageHeader::PageHeader(const QString& title, const QString& description,
                       const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_title(new QLabel(title))
    , m_description(new QLabel(description))
    , m_actions(new QWidget)
    , m_actionLayout(new FlowLayout(m_actions)) {
    setObjectName(u"pageHeader"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);

    m_title->setObjectName(u"pageTitle"_s);
    m_title->setWordWrap(true);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setObjectName(u"pageDescription"_s);
    m_description->setWordWrap(true);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(m_title);
    text->addWidget(m_description);
    m_layout->addLayout(text, 1);
    // Hidden or shown only once it has a parent: a parentless label shown
    // opens as a window of its own.
    m_description->setVisible(!description.isEmpty());

    m_actions->setObjectName(u"pageActions"_s);
    m_actionLayout->setRightAligned(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The row wraps, so its height depends on the width it is given.
    policy.setHeightForWidth(true);
    m_actions->setSizePolicy(policy);
    // Top alignment keeps the actions level with the title when the text beside them is taller.
    m_layout->addWidget(m_actions, 0, Qt::AlignTop);
    for (QWidget* action : actions)
        addAction(action);
    // This matters for an empty list: the row is hidden and costs no spacing.
    m_actions->setVisible(!actions.isEmpty());
}

void PageHeader::addAction(QWidget* action) {
    m_actionLayout->addWidget(action);
    m_actions->setVisible(true);
}

void PageHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void PageHeader::setDescription(const QString& description) {
    m_description->setText(description);
    // Visibility follows the text, so a header made without a description can gain one later and
    // lose it again.
    m_description->setVisible(!description.isEmpty());
}

QString PageHeader::title() const {
    return m_title->text();
}

void PageHeader::resizeEvent(QResizeEvent* event) {
    // The limit itself counts as wide: 759 is narrow, 760 is not.
    const bool narrow = event->size().width() < kNarrowWidth;
    const auto direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // The layout is touched only when the threshold is crossed, not on each resize step.
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        // Beside the title the actions pack to the right edge; under it they start at the left, in
        // line with the text.
        m_actionLayout->setRightAligned(!narrow);
        m_layout->setAlignment(m_actions, narrow ? Qt::AlignLeft : Qt::AlignTop);
    }
    QWidget::resizeEvent(event);
}

} // namespace kitabora
