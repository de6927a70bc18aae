#pragma once

#include <QString>

class QWidget;

namespace kitabora {

// Prints generated HTML through the system print dialog. False when cancelled.
bool printPage(QWidget* parent, const QString& html, const QString& documentTitle = {});
// Prints what a widget shows, scaled to the page width, through the dialog.
bool printPage(QWidget* widget);
// The same HTML rendered to a PDF file; false when it cannot be written.
bool printToPdf(const QString& html, const QString& path);

} // namespace kitabora
