// Sign-in speed: choosing an account until its school's data is ready
// (goal: 150 ms over loopback), a cold process start until the sign-in
// picker is on screen (goal: 400 ms), and the client's peak memory once it
// holds the large school (goal: 60 MiB) next to a bare window's.

#include "client/api/apiclient.h"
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
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The client in a process of its own, linked like the client (bench/probes).
QString clientProbe() {
    return QCoreApplication::applicationDirPath() + u"/client_probe"_s;
}

// The probe's output for these arguments; nullopt when it failed.
std::optional<QList<QByteArray>> runProbe(const QStringList& arguments) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    probe.setProcessEnvironment(env);
    probe.start(clientProbe(), arguments);
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        return std::nullopt;
    return probe.readAllStandardOutput().trimmed().split(' ');
}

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
        const auto started = std::chrono::steady_clock::now();
        if (!runProbe({u"--picker"_s})) {
            state.SkipWithError("the probe did not show the picker");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(took.count());
    }
}
BENCHMARK(BM_ProcessStartToPicker)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The whole client's peak resident size once it has loaded the large
// school's answer, measured in a fresh client process (client_probe), next
// to its window's peak before the load and a plain Qt window's of the same
// size.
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
    const std::optional<QList<QByteArray>> bare = runProbe({u"--bare"_s});
    if (!bare || bare->size() != 1) {
        state.SkipWithError("the bare window probe failed");
        return;
    }
    for (auto _ : state) {
        const std::optional<QList<QByteArray>> figures = runProbe({u"--memory"_s, file});
        if (!figures || figures->size() != 3) {
            state.SkipWithError("the memory probe failed");
            return;
        }
        const double bareWindow = bare->at(0).toDouble() / 1024.0;
        const double peak = figures->at(1).toDouble() / 1024.0;
        state.counters["bare_qt_window_MiB"] = bareWindow;
        state.counters["client_window_MiB"] = figures->at(0).toDouble() / 1024.0;
        state.counters["peak_MiB"] = peak;
        state.counters["after_MiB"] = figures->at(2).toDouble() / 1024.0;
        state.counters["ratio_to_bare"] = peak / bareWindow;
    }
    // Where the goal was set a bare Qt window took 35 MiB; that moves between
    // machines (fonts, platform plugin), so it is printed beside the peak.
    state.SetLabel("goal: peak_MiB <= 60 (a bare Qt window took 35 MiB there)");
}
BENCHMARK(BM_ClientPeakMemory)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
