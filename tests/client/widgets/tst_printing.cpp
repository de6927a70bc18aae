/*
 * Prints a small HTML report to a PDF in a temporary folder and checks the return value and the
 * file produced.
 */
#include "client/widgets/printing.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void htmlToPdf();
};

void TestPrinting::htmlToPdf() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report-card.pdf"_s);
    QVERIFY(printToPdf(
        u"<h1>Report card</h1><table><tr><td>Mathematics</td><td>A-</td></tr></table>"_s, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5).startsWith("%PDF-"));
    // The parent folders were never created, so the failure has to come back as false.
    QVERIFY(!printToPdf(u"<p>x</p>"_s, dir.filePath(u"missing/folder/x.pdf"_s)));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
