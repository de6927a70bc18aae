// Loading the large school's bootstrap answer: parse + apply against parsing
// the same bytes alone (goal: ratio_to_parse at most 2), the size of the
// answer, the peak memory of a load and the memory the applied stores hold.
#include "core/store/bootstrap.h"
#include "core/store/largeschool.h"
#include "core/store/payload.h"
#include "core/store/stores.h"

#include <QFile>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace kitabora;

namespace {

QByteArray largePayloadBytes() {
    Stores stores = Stores::demonstration();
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

// Hands memory freed by earlier runs back to the system, so that the next
// load's peak is its own and not hidden in pages the allocator kept, then
// resets the process's peak resident size to its current size (Linux).
void resetPeak() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Bytes the allocator has handed out and not taken back (glibc); 0 elsewhere.
double heapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
#else
    return 0;
#endif
}

constexpr double kMiB = 1024.0 * 1024.0;

// peak_MiB: how far the resident size rose while the document and the stores
// both lived; held_MiB: the heap the stores hold once the document is gone,
// over what a process without them holds. Its time includes faulting in the
// pages handed back before each run; the speed figures are BM_ParseAndApply's.
void BM_AppliedStoresMemory(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes();
    for (auto _ : state) {
        state.PauseTiming();
        const double heapBefore = heapInUse();
        auto stores = std::make_unique<Stores>(Stores::demonstration());
        resetPeak();
        const double rssBefore = statusKiB("VmRSS");
        state.ResumeTiming();
        {
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            benchmark::DoNotOptimize(applyBootstrap(*stores, doc.object()));
        }
        state.counters["peak_MiB"] = (statusKiB("VmHWM") - rssBefore) / 1024.0;
        state.counters["held_MiB"] = (heapInUse() - heapBefore) / kMiB;
    }
    state.counters["payload_MiB"] = bytes.size() / kMiB;
}
BENCHMARK(BM_AppliedStoresMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.counters["payload_MiB"] = bytes.size() / kMiB;
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The ratio is taken inside one run, so both halves see the same machine state.
void BM_ParseAndApply(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes();
    using Clock = std::chrono::steady_clock;
    Clock::duration parse{}, total{};
    for (auto _ : state) {
        state.PauseTiming();
        auto stores = std::make_unique<Stores>(Stores::demonstration());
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
    const double iterations = double(state.iterations());
    state.counters["parse_ms"] =
        std::chrono::duration<double, std::milli>(parse).count() / iterations;
    state.counters["apply_ms"] =
        std::chrono::duration<double, std::milli>(total - parse).count() / iterations;
    state.counters["ratio_to_parse"] = double(total.count()) / double(parse.count());
    state.counters["payload_MiB"] = bytes.size() / kMiB;
    state.SetLabel("goal: ratio_to_parse <= 2");
}
BENCHMARK(BM_ParseAndApply)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
