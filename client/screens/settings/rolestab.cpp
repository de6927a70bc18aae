/*
 * Shows one card per role, with the role's description and a badge for each page it lists. The
 * cards are built once, in the constructor, from roleSummaries(); after that only their placing
 * changes. Each resize calls arrange(), which moves the same cards between one and two columns
 * when the width crosses a limit.
 */
#include "client/screens/settings/rolestab.h"

#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/flowlayout.h"
#include "core/access/roles.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Width of the tab itself: 900 gives two columns, 899 gives one.
constexpr int kTwoColumnsFrom = 900;

} // namespace

RolesTab::RolesTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"rolesTab"_s);
    for (const RoleSummary& r : roleSummaries()) {
        auto* card = new Card(r.label);
        card->setObjectName(u"roleCard-"_s + r.role);
        auto* shield = new QLabel;
        shield->setPixmap(QIcon::fromTheme(u"security-high"_s).pixmap(18, 18));
        card->addHeaderWidget(shield);
        auto* description = new QLabel(r.description);
        description->setProperty("muted", true);
        description->setWordWrap(true);
        card->body()->addWidget(description);
        auto* pages = new QWidget;
        auto* flow = new FlowLayout(pages, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& page : r.pages)
            flow->addWidget(new Badge(page, BadgeVariant::Outline));
        card->body()->addWidget(pages);
        m_cards.append(card);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    // The grid must stay the first item of this layout, because arrange() fetches it from position
    // 0.
    column->addLayout(new QGridLayout);
    column->addStretch(1);
    arrange();
}

void RolesTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void RolesTab::arrange() {
    const int columns = width() >= kTwoColumnsFrom ? 2 : 1;
    // Most resizes end here without touching the grid. As m_columns starts at 0, the constructor's
    // call always gets past this and places the cards.
    if (columns == m_columns)
        return;
    m_columns = columns;
    auto* grid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    // This takes the cards out of the grid without deleting them, so they can be added again at
    // new positions.
    for (QWidget* card : std::as_const(m_cards))
        grid->removeWidget(card);
    grid->setSpacing(16);
    // Fills row by row: the fourth card, index 3, lands in row 1, column 1 with two columns, and
    // in row 3, column 0 with one.
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        grid->addWidget(m_cards[i], int(i / columns), int(i % columns), Qt::AlignTop);
    // Visits both columns even when one is used, so that the second loses its earlier stretch and
    // takes no width.
    for (int c = 0; c < 2; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace kitabora
