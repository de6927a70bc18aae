// Sign-in speed: choosing an account until its school's data is ready
// (goal: 150 ms over loopback), a cold process start until the sign-in
// picker is on screen (goal: 400 ms), and the client's peak memory once it
// holds the large school (goal: 60 MiB) next to a bare window's.

#include "client/api/apiclient.h"
#include "client/frame/gate.h"
#include "client/frame/mainwindow.h"
#include "client/frame/signinpicker.h"
#include "client/session/marksync.h"
#include "client/session/usercontext.h"
#include "core/academics/marks.h"
#include "core/store/bootstrap.h"
#include "core/store/largeschool.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "server/http/schoolservice.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kProbe = u"--picker-probe"_s;
const QString kMemoryProbe = u"--memory-probe"_s;

// The school service on a free loopback port with an in-memory database,
// answering on this thread's event loop while the client waits.
std::unique_ptr<kitabora::SchoolService> startService(kitabora::SeedKind seed) {
    kitabora::ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    options.seed = seed;
    auto service = std::make_unique<kitabora::SchoolService>(options);
    // Sign-ins are timed against a running service: one that has prepared
    // its schools, as it does in the background right after it starts.
    if (!service->start() || !service->waitUntilPrepared(60000))
        return nullptr;
    return service;
}

// Blocks in the event loop until `done` holds, re-checking whenever `signal`
// fires, or until the time limit. The loop sleeps between events, so the
// CPU time of the wait is the client's and the service's work only.
template <typename Sender, typename Signal>
bool waitFor(const Sender* sender, Signal signal, const std::function<bool()>& done,
             int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    // A signal may come just before the state it announces is complete:
    // look again once the current event has been handled.
    QObject::connect(sender, signal, &loop, [&] {
        check();
        QTimer::singleShot(0, &loop, check);
    });
    loop.exec();
    return done();
}

void signInToDataReady(benchmark::State& state, kitabora::SeedKind seed, const QString& userId) {
    const auto service = startService(seed);
    if (!service) {
        state.SkipWithError("the service did not start");
        return;
    }
    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"bench.ini"_s), QSettings::IniFormat);
    kitabora::Stores stores = kitabora::Stores::demonstration();
    kitabora::UserContext user(stores, settings);
    kitabora::ApiClient api(service->baseUrl().toString(), user);
    user.start(api);
    for (auto _ : state) {
        user.login(userId);
        if (!waitFor(
                &user, &kitabora::UserContext::changed, [&user] { return user.dataReady(); },
                60000)) {
            state.SkipWithError("the data never became ready");
            return;
        }
        state.PauseTiming();
        user.logout();
        state.ResumeTiming();
    }
}

// A demonstration school.
void BM_SignInToDataReady(benchmark::State& state) {
    signInToDataReady(state, kitabora::SeedKind::Demo, u"usr-001"_s);
}
BENCHMARK(BM_SignInToDataReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The large school (2,000 students, a term of attendance, invoices): the
// figure the 150 ms goal is for.
void BM_SignInToDataReadyLargeSchool(benchmark::State& state) {
    signInToDataReady(state, kitabora::SeedKind::Large, u"usr-lrg-001"_s);
    state.SetLabel("goal: <= 150 ms");
}
BENCHMARK(BM_SignInToDataReadyLargeSchool)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The part of the large school's sign-in that brings the client's marks
// into line with the service's: the marks built again from the loaded
// school, every sheet described, the differing ones fetched. Sign-in
// without it is the figure above less this one.
void BM_MarksAgreementLargeSchool(benchmark::State& state) {
    const auto service = startService(kitabora::SeedKind::Large);
    if (!service) {
        state.SkipWithError("the service did not start");
        return;
    }
    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"bench.ini"_s), QSettings::IniFormat);
    kitabora::Stores stores = kitabora::Stores::demonstration();
    kitabora::UserContext user(stores, settings);
    kitabora::ApiClient api(service->baseUrl().toString(), user);
    user.start(api);
    user.login(u"usr-lrg-001"_s);
    if (!waitFor(
            &user, &kitabora::UserContext::sessionChanged, [&user] { return user.dataReady(); },
            60000)) {
        state.SkipWithError("the data never became ready");
        return;
    }
    const QString school = user.session()->school.id;
    for (auto _ : state) {
        kitabora::resetMarks(stores);
        bool agreed = false;
        QEventLoop loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        kitabora::syncSchoolMarks(api, stores, school, &loop, [&](bool ok) {
            agreed = ok;
            loop.quit();
        });
        loop.exec();
        if (!agreed) {
            state.SkipWithError("the marks did not agree");
            return;
        }
    }
}
BENCHMARK(BM_MarksAgreementLargeSchool)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_ProcessStartToPicker(benchmark::State& state) {
    for (auto _ : state) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        probe.setProcessEnvironment(env);
        const auto started = std::chrono::steady_clock::now();
        probe.start(QCoreApplication::applicationFilePath(), {kProbe});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
            state.SkipWithError("the probe did not show the picker");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(took.count());
    }
}
BENCHMARK(BM_ProcessStartToPicker)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The whole client's peak resident size once it has loaded the large
// school's answer, measured in a fresh process (see runMemoryProbe), next to
// the same process's peak with the bare window only.
void BM_ClientPeakMemory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"payload.json"_s);
    {
        kitabora::Stores stores = kitabora::Stores::demonstration();
        kitabora::makeLargeSchool(stores, kitabora::largeSchoolOfSize(int(state.range(0))));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(QJsonDocument(kitabora::bootstrapPayload(
                                        stores, QString::fromUtf16(kitabora::kLargeSchoolId)))
                          .toJson(QJsonDocument::Compact)) < 0) {
            state.SkipWithError("cannot write the payload");
            return;
        }
    }
    for (auto _ : state) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(), {kMemoryProbe, file});
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
            state.SkipWithError("the memory probe failed");
            return;
        }
        const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 3) {
            state.SkipWithError("the memory probe said nothing");
            return;
        }
        const double bare = figures.at(0).toDouble() / 1024.0;
        const double peak = figures.at(1).toDouble() / 1024.0;
        state.counters["bare_window_MiB"] = bare;
        state.counters["peak_MiB"] = peak;
        state.counters["after_MiB"] = figures.at(2).toDouble() / 1024.0;
        state.counters["above_bare_MiB"] = peak - bare;
        state.counters["ratio_to_bare"] = peak / bare;
    }
    // The goal was set where a bare window took 35 MiB; a bare window's
    // size moves between machines (fonts, platform plugin), so the figure
    // to compare is the peak next to the bare window of the same run.
    state.SetLabel("goal: peak_MiB <= 60 with a 35 MiB bare window (ratio_to_bare <= 1.71)");
}
BENCHMARK(BM_ClientPeakMemory)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The probe: a fresh process builds the whole client and exits as soon as
// the picker has been painted once. No service is needed for that.
int runPickerProbe(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kitabora::MainWindow window(
        u"http://127.0.0.1:9"_s,
        std::make_unique<QSettings>(dir.filePath(u"probe.ini"_s), QSettings::IniFormat));
    window.show();
    const bool shown = waitFor(
        &window.gate(), &kitabora::Gate::stateChanged,
        [&window] {
            return window.gate().state() == kitabora::GateState::Picker &&
                   window.gate().picker()->isVisible();
        },
        10000);
    if (!shown)
        return 1;
    window.grab(); // one full paint, as the user would see it
    return 0;
}

// Kibibytes of a field of /proc/self/status ("VmRSS", "VmHWM"); 0 elsewhere.
double statusKiB(const QByteArray& field) {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble();
    return 0;
}

// The memory probe: the client's window painted once (the bare window's
// peak), then the answer's text applied to its stores as a sign-in does,
// the text kept until the load is done as the reply holds it. Prints the
// bare peak, the peak after the load and the resident size then, in KiB.
int runMemoryProbe(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kitabora::MainWindow window(
        u"http://127.0.0.1:9"_s,
        std::make_unique<QSettings>(dir.filePath(u"probe.ini"_s), QSettings::IniFormat));
    window.show();
    window.grab();
    const double bare = statusKiB("VmHWM");
    {
        QFile in(QString::fromLocal8Bit(argv[2]));
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray text = in.readAll();
        if (kitabora::applyBootstrap(window.stores(), QByteArrayView(text)))
            return 1;
        kitabora::resetMarks(window.stores());
    }
    window.grab();
    printf("%.0f %.0f %.0f\n", bare, statusKiB("VmHWM"), statusKiB("VmRSS"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == kProbe)
        return runPickerProbe(argc, argv);
    if (argc > 2 && QString::fromLocal8Bit(argv[1]) == kMemoryProbe)
        return runMemoryProbe(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
