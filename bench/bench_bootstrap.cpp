// Loading the large school's bootstrap answer: parse + apply against parsing
// the same bytes alone (the goal is at most twice the parse), the size of the
// answer, and the memory the applied stores hold.
#include "core/store/bootstrap.h"
#include "core/store/largeschool.h"
#include "core/store/payload.h"
#include "core/store/stores.h"

#include <QFile>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace kitabora;

namespace {

QByteArray largePayloadBytes() {
    Stores stores;
    makeLargeSchool(stores);
    return QJsonDocument(bootstrapPayload(stores, QString::fromUtf16(kLargeSchoolId)))
        .toJson(QJsonDocument::Compact);
}

// Kibibytes of a field of /proc/self/status ("VmRSS", "VmHWM"); 0 elsewhere.
double statusKiB(const QByteArray& field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble();
    return 0;
}

// Resets the process's peak resident size to its current size (Linux).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_AppliedStoresMemory(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes();
    for (auto _ : state) {
        auto stores = std::make_unique<Stores>();
        resetPeak();
        const double rssBefore = statusKiB("VmRSS");
        const double peakBefore = statusKiB("VmHWM");
        {
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            benchmark::DoNotOptimize(applyBootstrap(*stores, doc.object()));
        }
        state.counters["rss_growth_MiB"] = (statusKiB("VmRSS") - rssBefore) / 1024.0;
        state.counters["peak_growth_MiB"] = (statusKiB("VmHWM") - peakBefore) / 1024.0;
    }
    state.counters["payload_MiB"] = bytes.size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_AppliedStoresMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.counters["payload_MiB"] = bytes.size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The ratio is taken inside one run, so both halves see the same machine state.
void BM_ParseAndApply(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes();
    using Clock = std::chrono::steady_clock;
    Clock::duration parse{}, total{};
    for (auto _ : state) {
        state.PauseTiming();
        auto stores = std::make_unique<Stores>();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(applyBootstrap(*stores, doc.object()));
        const auto t2 = Clock::now();
        parse += t1 - t0;
        total += t2 - t0;
        state.PauseTiming();
        stores.reset();
        state.ResumeTiming();
    }
    state.counters["ratio_to_parse"] = double(total.count()) / double(parse.count());
    state.counters["payload_MiB"] = bytes.size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseAndApply)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
