#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace kitabora {

// The CSV text of a header row and data rows: byte-order mark first, cells
// holding a double quote, comma or line feed quoted (inner quotes doubled),
// numbers in plain decimal, CR LF between lines and none after the last.
QString csvText(const QStringList& header, const QList<QVariantList>& rows);

// A suggested file name made safe to offer inside the Downloads folder: path
// separators and ".." removed, so that names built from service data cannot
// point elsewhere.
QString safeFileName(const QString& fileName);

// Writes the text as UTF-8; false when the file cannot be written.
bool writeCsvFile(const QString& path, const QString& text);

// Asks where to save (a save dialog opening in the Downloads folder with the
// suggested name) and writes the file. False when cancelled or not written.
bool downloadCsv(QWidget* parent, const QString& fileName, const QStringList& header,
                 const QList<QVariantList>& rows);

} // namespace kitabora
