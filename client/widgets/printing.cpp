/*
 * Turns HTML or a live widget into printed pages or a PDF. Both HTML routes share one helper,
 * which lays the text out in a QTextDocument for whatever printer it is handed, while the widget
 * route grabs a picture and paints that. The dialog writes the user's choices into the same
 * QPrinter, so it has to run before anything is drawn.
 */
#include "client/widgets/printing.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

void render(QPrinter& printer, const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

} // namespace

bool printPage(QWidget* parent, const QString& html, const QString& documentTitle) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentTitle);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    render(printer, html);
    return true;
}

bool printPage(QWidget* widget) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(widget->windowTitle());
    QPrintDialog dialog(&printer, widget);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPixmap shot = widget->grab();
    QPainter painter(&printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller ratio keeps the whole picture on the page: 4800 by 6800 for 1200 by 800 gives
    // min(4, 8.5) = 4.
    const qreal scale = std::min(page.width() / shot.width(), page.height() / shot.height());
    painter.scale(scale, scale);
    painter.drawPixmap(0, 0, shot);
    return true;
}

bool printToPdf(const QString& html, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    render(printer, html);
    const QFileInfo written(path);
    return written.exists() && written.size() > 0;
}

} // namespace kitabora
