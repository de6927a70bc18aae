/*
 * Loads the light and dark themes and checks their colours, style sheet and icons, then applies
 * each to the running application. The colours read back from the palette must match those the
 * theme itself reports.
 */
#include "client/widgets/theme.h"

#include <QApplication>
#include <QIcon>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void palettes_data();
    void palettes();
};

void TestTheme::palettes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTheme::palettes() {
    QFETCH(bool, dark);
    const Theme theme = Theme::load(dark);
    for (const QString& name :
         {u"window"_s, u"surface"_s, u"text"_s, u"muted"_s, u"border"_s, u"primary"_s})
        QVERIFY2(theme.colour(name).isValid(), qPrintable(name));
    const QString sheet = theme.styleSheet();
    QVERIFY(sheet.contains(u"kitabora--Card"_s));
    // Every @name in the shared rules must be defined by the palette.
    QVERIFY2(!sheet.contains(u'@'), qPrintable(sheet.mid(sheet.indexOf(u'@'), 40)));

    auto* app = qApp;
    applyTheme(*app, dark);
    QCOMPARE(app->palette().color(QPalette::Highlight), theme.colour(u"primary"_s));
    QCOMPARE(app->palette().color(QPalette::Window), theme.colour(u"window"_s));
    // fromTheme gives a null icon for a name it cannot find, so after applyTheme both of these
    // names must resolve in the icon theme.
    QVERIFY(!QIcon::fromTheme(u"view-refresh"_s).isNull());
    QVERIFY(!QIcon::fromTheme(u"dialog-warning"_s).isNull());
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
