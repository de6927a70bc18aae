/*
 * Fills a screen's column from top to bottom in the order of the calls. What it creates goes into
 * the screen's layout and so belongs to the screen, which lets the skeleton itself be a
 * short-lived local.
 */
#include "client/widgets/pageskeleton.h"

#include "client/session/schoolcontext.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/statcard.h"

#include <QBoxLayout>
#include <QTabWidget>

namespace kitabora {

PageSkeleton::PageSkeleton(QWidget* screen, const QString& title, const QString& description)
    : m_screen(screen)
    , m_column(new QVBoxLayout(screen))
    , m_header(new PageHeader(title, description)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSpacing);
    m_column->addWidget(m_header);
}

StatCard* PageSkeleton::addStat(const QString& objectName, const QString& label, const QIcon& icon,
                                std::optional<QColor> colour) {
    // The row joins the column at its current end, so the first stat must be added before tabs or
    // other content to sit under the header.
    if (!m_stats) {
        m_stats = new QHBoxLayout;
        m_stats->setSpacing(kSpacing);
        m_column->addLayout(m_stats);
    }
    auto* card = new StatCard(label, {}, icon, colour);
    card->setObjectName(objectName);
    m_stats->addWidget(card, 1);
    return card;
}

QTabWidget* PageSkeleton::addTabs(const QString& objectName, const QString& accessibleName) {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(objectName);
    tabs->setAccessibleName(accessibleName);
    tabs->setDocumentMode(true);
    m_column->addWidget(tabs, 1);
    return tabs;
}

void PageSkeleton::addContent(QWidget* content, int stretch) {
    m_column->addWidget(content, stretch);
}

void PageSkeleton::recomputeOnChanges(SchoolContext& school,
                                      std::function<void()> recompute) const {
    // With the screen as context object, the connection ends when the screen is destroyed and does
    // not depend on the skeleton.
    QObject::connect(&school, &SchoolContext::schoolChanged, m_screen, recompute);
    QObject::connect(&school, &SchoolContext::dataVersionChanged, m_screen, recompute);
    // Runs at once, so whatever the callback touches must already be built.
    recompute();
}

} // namespace kitabora
