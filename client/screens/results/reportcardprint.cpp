/*
 * Puts report cards on paper or into a PDF. Both routes go through drawReportCard, which lays the
 * card's HTML out for the given device and paints it on the current page. Starting pages, opening
 * the painter and cleaning up the file are left to the callers.
 */
#include "client/screens/results/reportcardprint.h"

#include "client/widgets/csv.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace kitabora {

void drawReportCard(QPainter& painter, QPagedPaintDevice& device, const ReportCard& card) {
    QTextDocument document;
    // Set before the layout so that font sizes are measured at the device's resolution and not the
    // screen's.
    document.documentLayout()->setPaintDevice(&device);
    // The padding is given in screen pixels (96 to the inch).
    document.setDocumentMargin(kReportCardPadding * device.logicalDpiX() / 96.0);
    document.setHtml(reportCardHtml(card));
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    document.setTextWidth(page.width());
    painter.save();
    const qreal height = document.size().height();
    // On a page 3000 high, a card of 4000 gets the scale 0.75. The text is then laid out again at
    // the width divided by 0.75, so that it still fills the page's width once shrunk. The
    // surrounding save and restore keep this scale from carrying over to the next card on the same
    // painter.
    if (height > page.height()) {
        const qreal scale = page.height() / height;
        painter.scale(scale, scale);
        document.setTextWidth(page.width() / scale);
    }
    document.drawContents(&painter);
    painter.restore();
}

bool printReportCard(QWidget* parent, const ReportCard& card) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(u"Report Card — "_s + card.result.studentName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Opened only after the dialog is accepted, so that the chosen printer and settings apply.
    QPainter painter(&printer);
    drawReportCard(painter, printer, card);
    return true;
}

bool writeReportCardsPdf(const QList<ReportCard>& cards, const QString& path,
                         const std::function<bool(int)>& progress) {
    bool completed = true;
    {
        // The inner scope ends the writer's life before the file is checked below, so its output
        // is finished and closed by then.
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setTitle(cards.isEmpty() ? u"Report Cards"_s
                                        : u"Report Cards — "_s + cards.first().result.streamName);
        writer.setCreator(u"Kitabora"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            // The writer already starts on a first page, so only later cards ask for a new one.
            if (i > 0)
                writer.newPage();
            drawReportCard(painter, writer, cards.at(i));
            if (progress && !progress(int(i) + 1)) {
                completed = false;
                break;
            }
        }
        painter.end();
    }
    if (!completed || !QFile::exists(path) || QFile(path).size() == 0) {
        QFile::remove(path);
        return false;
    }
    return true;
}

// " Form 4 / North " becomes "form-4-north": each run of other characters turns into one hyphen,
// and hyphens at the ends are dropped. If nothing is left, "stream" stands in.
QString reportCardsFileName(const QString& streamName) {
    QString slug = streamName.trimmed().toLower();
    slug.replace(QRegularExpression(u"[^a-z0-9]+"_s), u"-"_s);
    slug.remove(QRegularExpression(u"^-+|-+$"_s));
    return safeFileName(u"report-cards-"_s + (slug.isEmpty() ? u"stream"_s : slug) + u".pdf"_s);
}

} // namespace kitabora
