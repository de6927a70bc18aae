// Loading a school's bootstrap answer in the client, as the client does it:
// the answer's text parsed once and applied straight into the stores. Each
// figure stands next to its floor, measured in the same run on the same
// bytes: simdjson parsing the text and walking every value of it (goal:
// parse + apply at most 3 times that), at 500, 2,000 and 8,000 students.
// The floor is given with a fresh parser (as every load has) and with a warm one.
#include "bench/processmemory.h"
#include "core/store/bootstrap.h"
#include "core/store/largeschool.h"
#include "core/store/payload.h"
#include "core/store/stores.h"

#include <QFile>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <simdjson.h>

#if defined(__GLIBC__)
#endif

using namespace kitabora;
using namespace kitabora::bench;

namespace {

using Clock = std::chrono::steady_clock;

QByteArray largePayloadBytes(int students) {
    Stores stores = Stores::demonstration();
    makeLargeSchool(stores, largeSchoolOfSize(students));
    return QJsonDocument(bootstrapPayload(stores, QString::fromUtf16(kLargeSchoolId)))
        .toJson(QJsonDocument::Compact);
}

// The floor: every value of the document visited once, strings and numbers
// read, nothing kept.
std::size_t walk(simdjson::dom::element value) {
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::ARRAY: {
        std::size_t sum = 0;
        for (simdjson::dom::element item : simdjson::dom::array(value))
            sum += walk(item);
        return sum;
    }
    case element_type::OBJECT: {
        std::size_t sum = 0;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value))
            sum += field.key.size() + walk(field.value);
        return sum;
    }
    case element_type::STRING:
        return std::string_view(value).size();
    case element_type::INT64:
        return std::size_t(int64_t(value) & 1);
    case element_type::UINT64:
        return std::size_t(uint64_t(value) & 1);
    case element_type::DOUBLE:
        return double(value) > 0 ? 1 : 0;
    case element_type::BOOL:
        return bool(value) ? 1 : 0;
    case element_type::NULL_VALUE:
        break;
    }
    return 0;
}

// One parse and walk of the bytes: with a fresh parser, as the client's load
// has no parser kept from an earlier one, or with `warm`, one that has
// parsed them before and needs no new memory (the lowest figure there is).
double floorMilliseconds(const QByteArray& bytes, simdjson::dom::parser* warm = nullptr) {
    const auto t0 = Clock::now();
    simdjson::dom::parser fresh;
    simdjson::dom::parser& parser = warm ? *warm : fresh;
    simdjson::dom::element root;
    if (parser.parse(bytes.constData(), size_t(bytes.size())).get(root) != simdjson::SUCCESS)
        return 0;
    benchmark::DoNotOptimize(walk(root));
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr double kMiB = 1024.0 * 1024.0;

// parse + apply of the answer's text against the simdjson floor, both
// timed in every iteration so they see the same machine state.
void BM_ParseAndApply(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes(int(state.range(0)));
    double floor = 0, warmFloor = 0, total = 0;
    simdjson::dom::parser warm;
    floorMilliseconds(bytes, &warm);
    for (auto _ : state) {
        state.PauseTiming();
        auto stores = std::make_unique<Stores>(Stores::demonstration());
        floor += floorMilliseconds(bytes);
        warmFloor += floorMilliseconds(bytes, &warm);
        // The load takes a text of its own, as the client's does.
        QByteArray text(bytes.constData(), bytes.size());
        state.ResumeTiming();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(applyBootstrap(*stores, std::move(text)));
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.PauseTiming();
        stores.reset();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["load_ms"] = total / iterations;
    state.counters["floor_ms"] = floor / iterations;
    state.counters["ratio"] = total / floor;
    state.counters["warm_floor_ms"] = warmFloor / iterations;
    state.counters["ratio_to_warm"] = total / warmFloor;
    state.counters["payload_MiB"] = bytes.size() / kMiB;
    state.SetLabel("goal: ratio <= 3 (floor: simdjson parse + walk)");
}
BENCHMARK(BM_ParseAndApply)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The memory of a load in this process: peak_MiB, how far the resident size
// rose over the text it was given while the load ran; held_MiB, the heap the applied stores hold
// over the demonstration stores they replaced. The whole client's peak, next to a bare window's, is
// BM_ClientPeakMemory in bench_signin.
void BM_LoadMemory(benchmark::State& state) {
    const QByteArray bytes = largePayloadBytes(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto stores = std::make_unique<Stores>(Stores::demonstration());
        const double heapBefore = heapInUse();
        // The load takes a text of its own, as the client's does.
        QByteArray text(bytes.constData(), bytes.size());
        resetPeak();
        const double rssBefore = statusKiB("VmRSS");
        state.ResumeTiming();
        benchmark::DoNotOptimize(applyBootstrap(*stores, std::move(text)));
        state.counters["peak_MiB"] = (statusKiB("VmHWM") - rssBefore) / 1024.0;
        state.counters["held_MiB"] = (heapInUse() - heapBefore) / kMiB;
    }
    state.counters["payload_MiB"] = bytes.size() / kMiB;
}
BENCHMARK(BM_LoadMemory)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
