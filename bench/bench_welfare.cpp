// Conduct and boarding figures for the large school (2,000 students):
// the whole-school conduct summary over its synthesised history (goal:
// 20 ms), and the boarding screen's recomputation after a bed move: the move
// itself, the allocation list, occupancy and statistics (goal: 5 ms).
#include "core/store/largeschool.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"
#include "core/welfare/conductregister.h"
#include "core/welfare/conductsummary.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

const QString kSchool = QString::fromUtf16(kLargeSchoolId);

// The large school with the conduct synthesiser on.
void withConduct(Stores& s) {
    makeLargeSchool(s);
    addDemonstrationConduct(s);
}

// Eighteen boys' and eighteen girls' houses of 48 beds, more than the
// school's boarders need, allocated once.
void withBoarding(Stores& s) {
    makeLargeSchool(s);
    for (int i = 0; i < 36; ++i) {
        const QString n = QString::number(i + 1).rightJustified(2, u'0');
        s.boarding.dormitories.append({u"dorm-lrg-"_s + n, kSchool, u"House "_s + n,
                                       i < 18 ? u"M"_s : u"F"_s, 48, u"stf-lrg-001"_s,
                                       i < 18 ? u"A"_s : u"B"_s});
    }
    s.boarding.allocations = initialBedAllocations(s, kSchool);
}

int recordsOf(const Stores& stores) {
    int n = 0;
    for (const ConductRecord& r : allConductRecords(stores))
        n += r.schoolId == kSchool;
    return n;
}

void conductSummaryWholeSchool(benchmark::State& state, const Stores& stores) {
    for (auto _ : state)
        benchmark::DoNotOptimize(conductSummary(stores, kSchool));
    state.counters["records"] = recordsOf(stores);
    state.SetLabel("goal: <= 20 ms");
}

void conductSummaryOneClass(benchmark::State& state, const Stores& stores) {
    for (auto _ : state)
        benchmark::DoNotOptimize(conductSummary(stores, kSchool, u"Form 3"_s));
}

// The first read of the register: the twelve built-in records and the
// synthesised history of all three schools, completed with names.
void conductRegisterFirstBuild(benchmark::State& state, Stores& stores) {
    for (auto _ : state) {
        stores.conduct.built = false;
        benchmark::DoNotOptimize(allConductRecords(stores).size());
    }
    state.counters["records"] = double(allConductRecords(stores).size());
}

void initialBedAllocation(benchmark::State& state, const Stores& stores) {
    for (auto _ : state)
        benchmark::DoNotOptimize(initialBedAllocations(stores, kSchool));
    state.counters["boarders"] = double(activeBoarders(stores, kSchool).size());
}

// One boarder moves between two houses with room, then everything the
// Boarding screen shows is recomputed.
void moveThenBoardingFigures(benchmark::State& state, Stores& stores) {
    // The first boarder moves to the last house of the same gender with
    // room, and back.
    const BedAllocation first = bedAllocations(stores, kSchool).first();
    const QString home = first.dormitoryId;
    QString gender;
    QString away;
    for (const DormitoryOccupancy& o : dormitoryOccupancy(stores, kSchool)) {
        if (o.dormitory.id == home)
            gender = o.dormitory.gender;
        else if (o.dormitory.gender == gender && o.free > 1)
            away = o.dormitory.id;
    }
    bool there = false;
    for (auto _ : state) {
        there = !there;
        if (!moveBoarder(stores, kSchool, first.studentId, there ? away : home))
            state.SkipWithError("the move was refused");
        benchmark::DoNotOptimize(bedAllocations(stores, kSchool));
        benchmark::DoNotOptimize(dormitoryOccupancy(stores, kSchool));
        benchmark::DoNotOptimize(boardingStats(stores, kSchool));
    }
    if (there) // every run starts from the same beds
        moveBoarder(stores, kSchool, first.studentId, home);
    const BoardingStats stats = boardingStats(stores, kSchool);
    state.counters["boarders"] = stats.boarders;
    state.counters["beds"] = stats.bedsOccupied;
    state.SetLabel("goal: <= 5 ms");
}

void boardingStatsOnly(benchmark::State& state, const Stores& stores) {
    for (auto _ : state)
        benchmark::DoNotOptimize(boardingStats(stores, kSchool));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Built once and shared by the runs; the summary benchmarks read the
    // register after its first build.
    Stores conduct = Stores::demonstration();
    withConduct(conduct);
    allConductRecords(conduct);
    Stores rebuilt = Stores::demonstration();
    withConduct(rebuilt);
    Stores boarding = Stores::demonstration();
    withBoarding(boarding);

    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("ConductSummaryWholeSchool", conductSummaryWholeSchool,
                                 std::cref(conduct))
        ->Unit(ms);
    benchmark::RegisterBenchmark("ConductSummaryOneClass", conductSummaryOneClass,
                                 std::cref(conduct))
        ->Unit(ms);
    benchmark::RegisterBenchmark("ConductRegisterFirstBuild", conductRegisterFirstBuild,
                                 std::ref(rebuilt))
        ->Unit(ms);
    benchmark::RegisterBenchmark("InitialBedAllocation", initialBedAllocation, std::cref(boarding))
        ->Unit(ms);
    benchmark::RegisterBenchmark("MoveThenBoardingFigures", moveThenBoardingFigures,
                                 std::ref(boarding))
        ->Unit(ms);
    benchmark::RegisterBenchmark("BoardingStats", boardingStatsOnly, std::cref(boarding))->Unit(ms);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
