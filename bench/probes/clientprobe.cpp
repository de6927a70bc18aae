// The client measured in a process of its own, linked like the client
// itself (no service, no benchmark library), for bench_signin:
//
//   client_probe --bare               a plain Qt window of the client's size,
//                                     painted once; prints its peak (KiB)
//   client_probe --picker             the whole client up to the painted picker
//   client_probe --memory <payload>   the client's window painted once, then
//                                     the payload applied as a sign-in does;
//                                     prints the window's peak, the peak after
//                                     the load and the resident size then (KiB)

#include "bench/processmemory.h"
#include "client/frame/gate.h"
#include "client/frame/mainwindow.h"
#include "client/frame/signinpicker.h"
#include "core/academics/marks.h"
#include "core/store/bootstrap.h"
#include "core/store/stores.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using kitabora::bench::statusKiB;

// One full paint into the window's own backing store, as the screen gets
// it; grab() would paint a second copy into a pixmap of its own.
void paintOnce(QWidget& window) {
    QCoreApplication::processEvents();
    window.repaint();
}

std::unique_ptr<kitabora::MainWindow> clientWindow(const QTemporaryDir& dir) {
    return std::make_unique<kitabora::MainWindow>(
        u"http://127.0.0.1:9"_s,
        std::make_unique<QSettings>(dir.filePath(u"probe.ini"_s), QSettings::IniFormat));
}

// The size the client's window opens at.
constexpr QSize kClientSize(1440, 900);

int bare() {
    QWidget window;
    window.resize(kClientSize);
    window.show();
    paintOnce(window);
    printf("%.0f\n", statusKiB("VmHWM"));
    return 0;
}

// Exits as soon as the picker has been painted once. No service is needed.
int picker() {
    QTemporaryDir dir;
    const auto window = clientWindow(dir);
    window->show();
    const auto shown = [&window] {
        return window->gate().state() == kitabora::GateState::Picker &&
               window->gate().picker()->isVisible();
    };
    if (!shown()) {
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QObject::connect(&window->gate(), &kitabora::Gate::stateChanged, &loop, [&] {
            QTimer::singleShot(0, &loop, [&] {
                if (shown())
                    loop.quit();
            });
        });
        loop.exec();
    }
    if (!shown())
        return 1;
    paintOnce(*window);
    return 0;
}

// The load takes the text, as the client's does with the reply's.
int memory(const QString& payload) {
    QTemporaryDir dir;
    const auto window = clientWindow(dir);
    window->show();
    paintOnce(*window);
    if (window->size() != kClientSize)
        fprintf(stderr, "the client's window opened at another size than the bare one\n");
    const double windowPeak = statusKiB("VmHWM");
    {
        QFile in(payload);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        if (const auto e = kitabora::applyBootstrap(window->stores(), in.readAll())) {
            fprintf(stderr, "%s\n", qPrintable(*e));
            return 1;
        }
        kitabora::resetMarks(window->stores());
    }
    paintOnce(*window);
    printf("%.0f %.0f %.0f\n", windowPeak, statusKiB("VmHWM"), statusKiB("VmRSS"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == u"--bare")
        return bare();
    if (args.size() == 2 && args.at(1) == u"--picker")
        return picker();
    if (args.size() == 3 && args.at(1) == u"--memory")
        return memory(args.at(2));
    fprintf(stderr, "usage: client_probe --bare | --picker | --memory <payload>\n");
    return 2;
}
