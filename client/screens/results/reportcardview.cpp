/*
 * Shows one report card as a page with a print button below it. The card is gathered once, in the
 * constructor, and kept in m_card, which feeds both the page and the printout. Later changes in
 * the stores therefore do not alter a view that is already open.
 */
#include "client/screens/results/reportcardview.h"

#include "client/frame/appcontext.h"
#include "client/screens/results/reportcardprint.h"
#include "client/session/schoolcontext.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace kitabora {

ReportCardView::ReportCardView(AppContext& context, const StudentTermResult& result,
                               const QString& termId, const QString& termLabel, bool hidePositions,
                               QWidget* parent)
    : QWidget(parent)
    , m_card(reportCardFor(context.stores, context.school.school(), result, termId, termLabel,
                           hidePositions))
    , m_page(new QTextBrowser)
    , m_print(new QPushButton(QIcon::fromTheme(u"document-print"_s), u"Print Report Card"_s)) {
    setObjectName(u"reportCardView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_page->setObjectName(u"reportCardPage"_s);
    m_page->setAccessibleName(u"Report Card"_s);
    // Keeps the browser from following a link and replacing the card with another document.
    m_page->setOpenLinks(false);
    m_page->setFrameShape(QFrame::StyledPanel);
    // The card is a sheet of paper in every palette.
    QPalette paper = m_page->palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    m_page->setPalette(paper);
    // The same padding that drawReportCard scales to its device, here in screen pixels.
    m_page->document()->setDocumentMargin(kReportCardPadding);
    m_page->setHtml(reportCardHtml(m_card));
    column->addWidget(m_page, 1);

    m_print->setObjectName(u"printReportCard"_s);
    m_print->setAccessibleName(u"Print Report Card"_s);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_print);
    column->addLayout(actions);
    // Prints from the kept card rather than from the widget, so drawReportCard can lay it out
    // afresh for the printer.
    connect(m_print, &QPushButton::clicked, this, [this] { printReportCard(this, m_card); });
}

// The text as the page holds it, without markup.
QString ReportCardView::plainText() const {
    return m_page->toPlainText();
}

} // namespace kitabora
