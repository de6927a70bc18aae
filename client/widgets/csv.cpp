/*
 * Turns a header and rows of variants into CSV text and saves it where the user chooses. Each cell
 * is converted to text, quoted if needed and joined into a line, and the header takes the same
 * path as the data. The save dialog comes first, so the text is built only once a path is chosen.
 */
#include "client/widgets/csv.h"

#include "core/util/wire.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString cellText(const QVariant& cell) {
    // Floating-point cells bypass QVariant's own conversion, which can give an exponent such as
    // 1e+20.
    switch (cell.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(cell.toDouble());
    case QMetaType::Bool:
        return cell.toBool() ? u"true"_s : u"false"_s;
    default:
        // An invalid variant becomes an empty field, so later cells keep their columns.
        return cell.isValid() ? cell.toString() : QString();
    }
}

QString quoted(const QString& text) {
    if (!text.contains(u'"') && !text.contains(u',') && !text.contains(u'\n'))
        return text;
    QString doubled = text;
    // For example, 5" pipe, red becomes "5"" pipe, red".
    doubled.replace(u"\""_s, u"\"\""_s);
    return u'"' + doubled + u'"';
}

QString line(const QVariantList& cells) {
    QStringList out;
    out.reserve(cells.size());
    for (const QVariant& cell : cells)
        out.append(quoted(cellText(cell)));
    return out.join(u',');
}

} // namespace

QString csvText(const QStringList& header, const QList<QVariantList>& rows) {
    QStringList lines;
    lines.reserve(rows.size() + 1);
    QVariantList headerCells;
    for (const QString& h : header)
        headerCells.append(h);
    lines.append(line(headerCells));
    for (const QVariantList& row : rows)
        lines.append(line(row));
    return QChar(0xFEFF) + lines.join(u"\r\n"_s);
}

QString safeFileName(const QString& fileName) {
    QString name = fileName;
    name.replace(u'/', u'-').replace(u'\\', u'-');
    // One pass can leave a pair behind: "..." becomes "..", and only the next pass gives ".".
    while (name.contains(u".."_s))
        name.replace(u".."_s, u"."_s);
    name.remove(QChar(0));
    name = name.trimmed();
    // A leading dot would hide the file; an empty name gives no file at all.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? u"export.csv"_s : name;
}

bool writeCsvFile(const QString& path, const QString& text) {
    // QSaveFile writes to a temporary file and replaces the target on commit. An earlier write
    // error makes commit fail, so its result covers both steps and an existing file survives a
    // failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

bool downloadCsv(QWidget* parent, const QString& fileName, const QStringList& header,
                 const QList<QVariantList>& rows) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString suggested = QDir(folder).filePath(safeFileName(fileName));
    const QString path =
        QFileDialog::getSaveFileName(parent, u"Save CSV"_s, suggested, u"CSV files (*.csv)"_s);
    // Cancelling returns quietly, while a failed write warns first; the caller gets false either
    // way.
    if (path.isEmpty())
        return false;
    if (writeCsvFile(path, csvText(header, rows)))
        return true;
    QMessageBox::warning(parent, u"Save CSV"_s, u"The file could not be saved."_s);
    return false;
}

} // namespace kitabora
