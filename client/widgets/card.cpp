#include "client/widgets/card.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace kitabora {

Card::Card(const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_header(new QWidget)
    , m_headerRow(new QHBoxLayout(m_header))
    , m_title(new QLabel(title))
    , m_body(new QVBoxLayout) {
    m_title->setObjectName(u"cardTitle"_s);
    m_title->setWordWrap(true);
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->addWidget(m_title, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_header);
    // Only once it has a parent: shown before, it would open as a window of
    // its own and take the focus from the application's window.
    m_header->setVisible(!title.isEmpty());
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    column->addLayout(m_body, 1);
}

void Card::addHeaderWidget(QWidget* widget) {
    m_headerRow->addWidget(widget);
    m_header->setVisible(true);
}

void Card::setTitle(const QString& title) {
    m_title->setText(title);
    m_header->setVisible(!title.isEmpty() || m_headerRow->count() > 1);
}

} // namespace kitabora
