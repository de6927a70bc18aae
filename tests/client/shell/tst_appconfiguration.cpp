/*
 * Checks the application's fixed configuration and the window made from it. buildConfiguration
 * gives an outcome holding a configuration or an error text, and the first two tests print that
 * text when the configuration is missing. The same build is then run on a worker thread, and a
 * ShellWindow is opened to see that title, sizes and icon carry over.
 */
#include "client/shell/appconfiguration.h"
#include "client/shell/shellwindow.h"

#include <QApplication>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestAppConfiguration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedValues();
    void buildsOnAWorkerThread();
    void windowFollowsConfiguration();
};

void TestAppConfiguration::fixedValues() {
    const ConfigurationOutcome outcome = buildConfiguration();
    QVERIFY2(outcome.configuration, qPrintable(outcome.error));
    const AppConfiguration& c = *outcome.configuration;
    QCOMPARE(c.productName, u"Kitabora"_s);
    QCOMPARE(c.version, u"0.1.0"_s);
    QCOMPARE(c.identifier, u"app.kitabora.desktop"_s);
    QCOMPARE(c.windowLabel, u"main"_s);
    QCOMPARE(c.windowTitle, u"Kitabora \u2014 School Management"_s);
    QCOMPARE(c.initialSize, QSize(1440, 900));
    QCOMPARE(c.minimumSize, QSize(1024, 640));
    // Widths are gathered in list order, so the comparison below fixes the number and the order of
    // the icons as well as their sizes.
    QList<int> sizes;
    for (const QImage& image : c.iconImages) {
        sizes.append(image.width());
        // The mark is drawn, not a blank square: its centre is opaque.
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    }
    QCOMPARE(sizes, (QList<int>{32, 128, 256}));
}

void TestAppConfiguration::buildsOnAWorkerThread() {
    ConfigurationOutcome outcome;
    std::unique_ptr<QThread> worker(
        QThread::create([&outcome] { outcome = buildConfiguration(); }));
    // Takes effect only when set before start; this is 8 MiB.
    worker->setStackSize(8u * 1024u * 1024u);
    worker->start();
    // The worker writes outcome and this thread reads it only after wait has returned true, so no
    // lock is needed.
    QVERIFY(worker->wait(30000));
    QVERIFY2(outcome.configuration, qPrintable(outcome.error));
    QCOMPARE(outcome.configuration->iconImages.size(), 3);
}

void TestAppConfiguration::windowFollowsConfiguration() {
    const AppConfiguration c = *buildConfiguration().configuration;
    ShellWindow window(c);
    window.setContent(productSplash(c));
    window.show();
    QCOMPARE(window.objectName(), u"main"_s);
    QCOMPARE(window.windowTitle(), u"Kitabora \u2014 School Management"_s);
    QCOMPARE(window.size(), QSize(1440, 900));
    // Both values lie below the minimum, so the window stops at 1024 by 640.
    window.resize(800, 500);
    QCOMPARE(window.size(), QSize(1024, 640));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.findChild<QWidget*>(u"productSplash"_s));
}

QTEST_MAIN(TestAppConfiguration)
#include "tst_appconfiguration.moc"
