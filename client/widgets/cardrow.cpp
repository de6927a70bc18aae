/*
 * Lays cards out in one box layout and turns its direction on resize, so cards are never added
 * again or re-parented.
 */
#include "client/widgets/cardrow.h"

#include "client/widgets/pageskeleton.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace kitabora {

CardRow::CardRow(int breakpoint, QWidget* parent)
    : QWidget(parent)
    , m_breakpoint(breakpoint)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(PageSkeleton::kSpacing);
}

void CardRow::addCard(QWidget* card) {
    // Equal stretch shares the width; top alignment keeps a short card at its own height beside a
    // taller one.
    m_layout->addWidget(card, 1, Qt::AlignTop);
}

bool CardRow::stacked() const {
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

void CardRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The comparison is strict: with a breakpoint of 840, 839 stacks and 840 does not.
    const auto direction =
        event->size().width() < m_breakpoint ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (direction != m_layout->direction())
        m_layout->setDirection(direction);
}

} // namespace kitabora
