// The deterministic hash behind every synthesiser: hashText and pickInRange
// over realistic record keys, as a ratio to a bare FNV-1a loop over the same
// UTF-16 code units (goal: at most 1.5), and the heap allocations per call
// (goal: none).
#include "core/util/hash.h"

#include <QList>
#include <QString>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Every allocation of this program is counted: operator new is replaced, and
// on glibc so is malloc, which Qt's containers call directly. The benchmarks
// read the count before and after their loops. Only the bench program
// replaces the allocator, never the product.
std::atomic<std::uint64_t> allocations{0};

} // namespace

// The address sanitizer brings its own allocator; counting stays with operator new there.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
}
#define KITABORA_RAW_MALLOC __libc_malloc
#define KITABORA_RAW_FREE __libc_free
#else
#define KITABORA_RAW_MALLOC std::malloc
#define KITABORA_RAW_FREE std::free
#endif

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = KITABORA_RAW_MALLOC(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return KITABORA_RAW_MALLOC(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    KITABORA_RAW_FREE(p);
}
void operator delete[](void* p) noexcept {
    KITABORA_RAW_FREE(p);
}
void operator delete(void* p, std::size_t) noexcept {
    KITABORA_RAW_FREE(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    KITABORA_RAW_FREE(p);
}

namespace {

using namespace kitabora;

// Keys shaped like the synthesisers' own: ids joined with suffixes and dates.
QList<QString> realisticKeys() {
    QList<QString> keys;
    const char* streams[] = {"str-nhh-f1n", "str-nhh-f2n", "str-nhh-f3s", "str-nhh-f4s",
                             "str-mpa-g6"};
    for (const char* stream : streams)
        for (int i = 1; i <= 12; ++i) {
            const QString student =
                QStringLiteral("stu-gen-") + QLatin1StringView(stream) + u'-' + QString::number(i);
            keys.append(student + QStringLiteral("-2026-08-13"));
            keys.append(QStringLiteral("mark-") + student +
                        QStringLiteral("-ass-nhh-26-2-cat1-sub-001"));
            keys.append(QStringLiteral("att-") + student + QStringLiteral("-2026-07-2") +
                        QString::number(i % 10));
        }
    return keys;
}

// The reference: FNV-1a written out by hand over the same code units.
inline std::uint32_t bareFnv1a(const char16_t* units, qsizetype n) {
    std::uint32_t h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= units[i];
        h *= 16777619u;
    }
    return h;
}

void reportAllocations(benchmark::State& state, std::uint64_t before, std::uint64_t calls) {
    const auto made = allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocations_per_call"] = calls ? double(made) / double(calls) : 0.0;
}

void BM_BareFnv1a(benchmark::State& state) {
    const QList<QString> keys = realisticKeys();
    for (auto _ : state)
        for (const QString& key : keys)
            benchmark::DoNotOptimize(
                bareFnv1a(reinterpret_cast<const char16_t*>(key.utf16()), key.size()));
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_BareFnv1a);

void BM_HashText(benchmark::State& state) {
    const QList<QString> keys = realisticKeys();
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        for (const QString& key : keys)
            benchmark::DoNotOptimize(hashText(key));
    reportAllocations(state, before, state.iterations() * keys.size());
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_HashText);

void BM_PickInRange(benchmark::State& state) {
    const QList<QString> keys = realisticKeys();
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        for (const QString& key : keys)
            benchmark::DoNotOptimize(pickInRange(key, 35, 95));
    reportAllocations(state, before, state.iterations() * keys.size());
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_PickInRange);

// Shows that the counter sees Qt's own allocations: one text copy per call.
void BM_CounterControlTextCopy(benchmark::State& state) {
    const QList<QString> keys = realisticKeys();
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        for (const QString& key : keys) {
            QString copy = key + u'-';
            benchmark::DoNotOptimize(copy.data());
        }
    reportAllocations(state, before, state.iterations() * keys.size());
}
BENCHMARK(BM_CounterControlTextCopy);

// Both loops run inside one iteration, so the ratios see the same machine state.
void BM_HashRatioToBareLoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const QList<QString> keys = realisticKeys();
    constexpr int kRounds = 64;
    Clock::duration bare{}, hashed{}, picked{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r)
            for (const QString& key : keys)
                benchmark::DoNotOptimize(
                    bareFnv1a(reinterpret_cast<const char16_t*>(key.utf16()), key.size()));
        auto t1 = Clock::now();
        for (int r = 0; r < kRounds; ++r)
            for (const QString& key : keys)
                benchmark::DoNotOptimize(hashText(key));
        auto t2 = Clock::now();
        for (int r = 0; r < kRounds; ++r)
            for (const QString& key : keys)
                benchmark::DoNotOptimize(pickInRange(key, 35, 95));
        auto t3 = Clock::now();
        bare += t1 - t0;
        hashed += t2 - t1;
        picked += t3 - t2;
    }
    const double base = double(bare.count());
    state.counters["hashText_ratio"] = base > 0 ? double(hashed.count()) / base : 0.0;
    state.counters["pickInRange_ratio"] = base > 0 ? double(picked.count()) / base : 0.0;
}
BENCHMARK(BM_HashRatioToBareLoop);

} // namespace

BENCHMARK_MAIN();
