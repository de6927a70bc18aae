#include "tests/e2e/clientharness.h"

#include "client/frame/frameheader.h"
#include "client/frame/router.h"
#include "client/widgets/switch.h"

#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;
using kitabora::testing::ClientHarness;

namespace kitabora {

// Renders the sign-in picker and the principal's frame (light and dark) at
// the shell's window size and checks that no text is cut. With
// KITABORA_SCREENSHOTS set to a folder, the pictures are saved there
// (docs/screenshots is made this way).
class TestScreenshots : public QObject {
    Q_OBJECT

private:
    static void checkNothingClipped(QWidget* root)
    {
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(root) || label->text().isEmpty() || label->wordWrap()
                || label->textFormat() == Qt::RichText || !label->pixmap().isNull())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            const int room = label->contentsRect().width();
            QVERIFY2(needed <= room + 1,
                     qPrintable(u"\"%1\" needs %2 px, has %3"_s.arg(label->text()).arg(needed).arg(room)));
        }
    }

    static void save(QWidget& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KITABORA_SCREENSHOTS");
        QCoreApplication::processEvents();
        const QPixmap picture = window.grab();
        QVERIFY(!picture.isNull());
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QVERIFY(picture.save(QDir(folder).filePath(name)));
    }

private Q_SLOTS:
    void pickerAndFrame()
    {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        w.resize(1440, 900);
        QTest::qWait(50);
        QCOMPARE(h.state(), GateState::Picker);
        checkNothingClipped(&w);
        save(w, u"signin-picker.png"_s);

        QVERIFY(h.signIn(u"usr-001"_s));
        QTest::qWait(50);
        checkNothingClipped(&w);
        save(w, u"frame-principal-light.png"_s);

        w.gate().frame()->header()->darkSwitch()->click();
        QVERIFY(w.darkPalette());
        QTest::qWait(50);
        checkNothingClipped(&w);
        save(w, u"frame-principal-dark.png"_s);
    }

    // Each role's own frame, and the screens inside it, read cleanly too.
    void framesOfRoles_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("file");
        QTest::newRow("principal on staff") << u"usr-001"_s << u"/staff"_s << 1440 << u"frame-staff.png"_s;
        QTest::newRow("administrator on schools") << u"usr-013"_s << u"/schools"_s << 1440 << u"frame-schools-admin.png"_s;
        QTest::newRow("class teacher at home") << u"usr-004"_s << u"/"_s << 1440 << u"frame-teacher.png"_s;
        QTest::newRow("bursar at home") << u"usr-012"_s << u"/"_s << 1280 << u"frame-bursar.png"_s;
        QTest::newRow("deputy at the minimum width") << u"usr-002"_s << u"/staff"_s << 1024 << u"frame-deputy-minimum-width.png"_s;
    }
    void framesOfRoles()
    {
        QFETCH(QString, userId);
        QFETCH(QString, path);
        QFETCH(int, width);
        QFETCH(QString, file);
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        w.resize(width, 900);
        QVERIFY(h.signIn(userId));
        w.router().navigate(path);
        QTest::qWait(100);
        checkNothingClipped(&w);
        save(w, file);
    }
};

} // namespace kitabora

QTEST_MAIN(kitabora::TestScreenshots)
#include "tst_screenshots.moc"
