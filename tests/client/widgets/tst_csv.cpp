/*
 * Checks the text of a CSV export, its bytes on disk and the cleaning of suggested file names. The
 * table of text gives rows and the body they must produce after a fixed header, while the file
 * test passes such text through writeCsvFile and reads the raw bytes back.
 */
#include "client/widgets/csv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
    void fileIsUtf8WithByteOrderMark();
    void safeFileName_data();
    void safeFileName();
};

void TestCsv::text_data() {
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("body"); // what follows the header line

    // Quotes inside a cell are doubled and the cell is wrapped in quotes; the comma alone is
    // enough to wrap 12,500. The number 0 is written out, not treated as an empty cell.
    QTest::newRow("plain word, quoted nickname, comma amount, zero")
        << QList<QVariantList>{{u"Wanjiru"_s, u"Achieng \"Shiru\""_s, u"12,500"_s, 0}}
        << u"\r\nWanjiru,\"Achieng \"\"Shiru\"\"\",\"12,500\",0"_s;
    QTest::newRow("line feed is quoted") << QList<QVariantList>{{u"a\nb"_s}} << u"\r\n\"a\nb\""_s;
    QTest::newRow("carriage return alone is not quoted")
        << QList<QVariantList>{{u"a\rb"_s}} << u"\r\na\rb"_s;
    // Qt's default formatting with six digits would turn 12500000.0 into 1.25e+07.
    QTest::newRow("numbers in plain decimal")
        << QList<QVariantList>{{12500000.0, 2.5, 7, -0.25}} << u"\r\n12500000,2.5,7,-0.25"_s;
    QTest::newRow("absent cell is empty")
        << QList<QVariantList>{{QVariant(), u"x"_s}} << u"\r\n,x"_s;
    QTest::newRow("no rows, no trailing line break") << QList<QVariantList>{} << QString();
    QTest::newRow("lines joined with CR LF, none after the last")
        << QList<QVariantList>{{u"1"_s}, {u"2"_s}} << u"\r\n1\r\n2"_s;
}

void TestCsv::text() {
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, body);
    // The second title holds a comma and is quoted. Each body brings its own leading CR LF, so
    // with no rows the text ends right after the header.
    const QString expected = QChar(0xFEFF) + u"Name,\"Nick, name\""_s + body;
    QCOMPARE(csvText({u"Name"_s, u"Nick, name"_s}, rows), expected);
}

void TestCsv::fileIsUtf8WithByteOrderMark() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"absences.csv"_s);
    QVERIFY(writeCsvFile(path, csvText({u"Jina"_s}, {{u"Mũthoni"_s}})));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // U+FEFF becomes EF BB BF and ũ becomes C5 A9. The letters J and t after the escapes are no
    // hex digits, so they do not get drawn into them.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFJina\r\nM\xC5\xA9thoni"));
}

void TestCsv::safeFileName_data() {
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary name unchanged")
        << u"Form 4 North students.csv"_s << u"Form 4 North students.csv"_s;
    QTest::newRow("separators replaced")
        << u"Form 4/North\\list.csv"_s << u"Form 4-North-list.csv"_s;
    // The expected text fits these steps: separators to dashes gives ..-..-.config, each pair of
    // dots to one gives .-.-.config, and dropping the leading dot gives -.-.config.
    QTest::newRow("climbing out removed")
        << u"../../.config/autostart.csv"_s << u"-.-.config-autostart.csv"_s;
    QTest::newRow("hidden file made visible") << u".profile"_s << u"profile"_s;
    // The dash made from the separator still counts as a name, so the fallback export.csv is for
    // the empty suggestion below.
    QTest::newRow("nothing left") << u"../"_s << u"-"_s;
    QTest::newRow("empty") << QString() << u"export.csv"_s;
}

void TestCsv::safeFileName() {
    QFETCH(QString, suggested);
    QFETCH(QString, expected);
    const QString cleaned = kitabora::safeFileName(suggested);
    QCOMPARE(cleaned, expected);
    // Holds for each row whatever its expected text, so a wrong expectation in a new row cannot
    // let a separator or a pair of dots through.
    QVERIFY(!cleaned.contains(u'/') && !cleaned.contains(u'\\') && !cleaned.contains(u".."_s));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
