#pragma once

#include "client/screens/results/reportcard.h"

#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace kitabora {

// Draws one card on the current page of the device, scaled down when it is
// taller than the page so that every card keeps to one page.
void drawReportCard(QPainter& painter, QPagedPaintDevice& device, const ReportCard& card);

// Opens the system print dialog for the card alone. False when cancelled.
bool printReportCard(QWidget* parent, const ReportCard& card);

// Writes one A4 page per card, in the given order, as a PDF with real text.
// `progress` is told how many cards are written so far, and stops the
// export by answering false; a stopped or failed export leaves no file.
bool writeReportCardsPdf(const QList<ReportCard>& cards, const QString& path,
                         const std::function<bool(int written)>& progress = {});

// "report-cards-form-4-north.pdf": the stream's name, made safe for a file name.
QString reportCardsFileName(const QString& streamName);

} // namespace kitabora
