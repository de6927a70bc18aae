// Attendance reads:
// - building the demonstration schools' 20-day histories, then every active
//   student's rate from them (the Students screen and diagnostics ask for all);
// - the large school's day figures (rate of today's registers, absence list)
//   against one plain pass over the same registers and records.
#include "core/attendance/attendancedemo.h"
#include "core/attendance/history.h"
#include "core/attendance/registers.h"
#include "core/school/reference.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kLarge = QString::fromUtf16(kLargeSchoolId);

std::unique_ptr<Stores> attendanceStores() {
    auto stores = std::make_unique<Stores>(Stores::demonstration());
    makeLargeSchool(*stores);
    addDemonstrationAttendance(*stores);
    return stores;
}

void BM_HistoriesAndRates(benchmark::State& state) {
    const auto stores = attendanceStores();
    QList<std::pair<QString, QString>> students;
    for (const QString& schoolId : historySchools())
        for (const Student& s : studentsOf(*stores, schoolId))
            if (s.status == u"active")
                students.append({schoolId, s.id});
    for (auto _ : state) {
        state.PauseTiming();
        stores->attendance.historiesBuilt = false;
        state.ResumeTiming();
        double sum = 0;
        for (const auto& [schoolId, studentId] : students)
            sum += studentAttendanceRate(*stores, schoolId, studentId);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["students"] = double(students.size());
}
BENCHMARK(BM_HistoriesAndRates)->Unit(benchmark::kMillisecond);

// The ratio is taken inside one run, so both halves see the same machine state.
void BM_LargeSchoolDay(benchmark::State& state) {
    const auto stores = attendanceStores();
    using Clock = std::chrono::steady_clock;
    Clock::duration pass{}, figures{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int attending = 0;
        for (const DailyRegister& r : stores->attendance.registers)
            if (r.schoolId == kLarge && r.date == kReferenceDate)
                attending += r.present + r.late;
        int absences = 0;
        for (const StudentAttendanceRecord& r : stores->attendance.studentRecords)
            absences += r.schoolId == kLarge && r.status == u"absent";
        benchmark::DoNotOptimize(attending + absences);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(todayAttendanceRate(*stores, kLarge));
        benchmark::DoNotOptimize(absenceRecords(*stores, kLarge).size());
        const auto t2 = Clock::now();
        pass += t1 - t0;
        figures += t2 - t1;
    }
    const double iterations = double(state.iterations());
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / iterations;
    };
    state.counters["registers"] = double(stores->attendance.registers.size());
    state.counters["records"] = double(stores->attendance.studentRecords.size());
    state.counters["pass_ms"] = ms(pass);
    state.counters["ratio_to_pass"] = ms(figures) / ms(pass);
}
BENCHMARK(BM_LargeSchoolDay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
