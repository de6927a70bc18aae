/*
 * Shows a school's fee structures as cards in a two-column scrolling grid, or an empty state when
 * there are none. The constructor builds both pages of the stack once; recompute() then reads the
 * structures from the stores, discards the old cards and makes new ones through structureCard. The
 * tab does not watch the stores itself, so its owner has to call recompute() after a change.
 */
#include "client/screens/finance/feestructurestab.h"

#include "client/frame/appcontext.h"
#include "client/screens/finance/financewidgets.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "core/finance/invoicing.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

Card* structureCard(const FeeStructure& f) {
    auto* card = new Card(f.className + u" — Term "_s + QString::number(f.term) + u", "_s +
                          QString::number(f.year));
    card->setObjectName(u"feeStructure-"_s + f.id);
    card->addHeaderWidget(
        new Badge(formatKES(double(feeStructureTotal(f))), BadgeVariant::Outline));
    for (const FeeItem& item : f.items) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(item.name), 1);
        row->addWidget(new QLabel(formatKES(double(item.amount))), 0, Qt::AlignRight);
        card->body()->addLayout(row);
    }
    // Keeps the items at the top when the neighbouring card in the same grid row is taller.
    card->body()->addStretch(1);
    return card;
}

} // namespace

FeeStructuresTab::FeeStructuresTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"feeStructuresTab"_s);
    QVBoxLayout* column = tabColumn(this);
    m_stack = new QStackedWidget;

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"feeStructuresScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget;
    m_grid->setObjectName(u"feeStructuresGrid"_s);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(16);
    scroll->setWidget(m_grid);
    m_stack->addWidget(scroll);

    auto* emptyCard = new Card;
    emptyCard->body()->addWidget(
        new EmptyState(QIcon::fromTheme(u"view-financial-list"_s), u"No fee structures set"_s,
                       u"Termly fee structures per class will appear here."_s));
    auto* emptyPage = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addWidget(emptyCard);
    emptyColumn->addStretch(1);
    // The order of the pages matters: recompute() picks index 0 for the grid and index 1 for this
    // page.
    m_stack->addWidget(emptyPage);
    column->addWidget(m_stack, 1);
}

void FeeStructuresTab::recompute() {
    const QList<FeeStructure> structures =
        feeStructuresFor(m_context.stores, m_context.school.school().id);
    // takeAt() gives up the layout item but leaves its widget a child of m_grid, so both are
    // deleted here; otherwise old cards would stay on screen.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Fills the grid row by row: index 3 lands in row 1, column 1.
    for (qsizetype i = 0; i < structures.size(); ++i)
        m_gridLayout->addWidget(structureCard(structures.at(i)), int(i / 2), int(i % 2));
    m_gridLayout->setColumnStretch(0, 1);
    m_gridLayout->setColumnStretch(1, 1);
    // Rounds up to the first row below the cards: 5 cards take rows 0 to 2, so row 3 gets the
    // stretch.
    m_gridLayout->setRowStretch(int((structures.size() + 1) / 2), 1);
    m_stack->setCurrentIndex(structures.isEmpty() ? 1 : 0);
}

} // namespace kitabora
