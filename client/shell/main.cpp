#include "client/api/accesskeystore.h"
#include "client/frame/mainwindow.h"
#include "client/shell/appconfiguration.h"
#include "client/shell/shellwindow.h"
#include "client/widgets/theme.h"

#include <QApplication>
#include <QSettings>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kConfigurationFailed = 101;
constexpr uint kStartupStack = 8u * 1024u * 1024u;

// The configuration is built on a thread of its own with a generous stack,
// and the main thread waits for it.
kitabora::ConfigurationOutcome configurationOnStartupThread() {
    kitabora::ConfigurationOutcome outcome;
    bool ran = false;
    std::unique_ptr<QThread> worker(QThread::create([&outcome, &ran] {
        outcome = kitabora::buildConfiguration();
        ran = true;
    }));
    worker->setObjectName(u"startup"_s);
    worker->setStackSize(kStartupStack);
    worker->start();
    worker->wait();
    // A thread that could not be created never ran; wait() returns at once.
    if (!ran)
        qFatal("unable to create thread with 8MiB stack");
    return outcome;
}

} // namespace

int main(int argc, char* argv[]) {
    QThread::currentThread()->setObjectName(u"main"_s);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"kitabora"_s);

    const kitabora::ConfigurationOutcome outcome = configurationOnStartupThread();
    if (!outcome.configuration) {
        std::fprintf(stderr, "error: the generated configuration failed during creation: %s\n",
                     qUtf8Printable(outcome.error));
        return kConfigurationFailed;
    }
    const kitabora::AppConfiguration& configuration = *outcome.configuration;
    QApplication::setApplicationName(configuration.productName);
    QApplication::setApplicationVersion(configuration.version);
    QApplication::setDesktopFileName(configuration.identifier);
    QApplication::setWindowIcon(kitabora::applicationIcon(configuration));
    kitabora::applyTheme(app, false); // dark mode starts off on every start

    kitabora::ShellWindow window(configuration);
    // The client itself: stores, service client, session, frame and screens.
    window.setContent(
        new kitabora::MainWindow(QString::fromUtf8(KITABORA_SERVICE_URL), {}, nullptr,
                                 std::make_unique<kitabora::KeyringAccessKeyStore>()));
    window.show();

    if (app.exec() != 0)
        qFatal("error while running Kitabora");
    return 0;
}
