// Marks and term results for the large school (2,000 students, 10 subjects,
// 40 streams, two terms of CAT, mid-term and end-term, the languages,
// sciences and mathematics marked per paper at end-term):
// - synthesising every mark of the stores (goal: 150 ms, 40 MiB held);
// - one term's results against one plain pass over the same marks (goal: 5x),
//   and against a deep copy of the table it returns (2,000 students with
//   their 20,000 subject entries side by side), beside what turning the
//   table into 2,000 records of their own would cost;
// - the same right after a mark write, when the mark store works out its
//   rows' runs again before the results can skip the other terms' marks.
#include "bench/processmemory.h"
#include "core/academics/marks.h"
#include "core/academics/results.h"
#include "core/attendance/attendancedemo.h"
#include "core/attendance/history.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>

using namespace kitabora;
using namespace kitabora::bench;
using namespace Qt::StringLiterals;

namespace {

const QString kLarge = QString::fromUtf16(kLargeSchoolId);
const QString kTerm = u"term-lrg-26-2"_s;
constexpr double kMiB = 1024.0 * 1024.0;

struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(qint64(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

Assessment formal(const QString& id, const QString& termId, const QString& type, double weight,
                  double maxScore, bool locked, const QString& date) {
    Assessment a;
    a.id = id;
    a.schoolId = kLarge;
    a.termId = termId;
    a.name = type;
    a.type = type;
    a.weight = weight;
    a.maxScore = maxScore;
    a.isLocked = locked;
    a.date = date;
    return a;
}

// The large school with the demonstration schools' papers on its subjects of
// the same names, and the assessments of a closed and of the current term.
std::unique_ptr<Stores> largeStores() {
    auto stores = std::make_unique<Stores>(Stores::demonstration());
    makeLargeSchool(*stores);
    addDemonstrationAttendance(*stores);
    addDemonstrationMarks(*stores);
    QHash<QString, QList<SubjectPaper>> papers;
    for (const Subject& s : subjects(*stores, u"sch-nhh"_s))
        if (s.papers)
            papers.insert(s.name, *s.papers);
    for (Subject& s : stores->subjects.subjects)
        if (s.schoolId == kLarge && papers.contains(s.name))
            s.papers = papers.value(s.name);
    const auto term = [&](const QString& termId, const QString& n, bool locked,
                          const QString& catDate, const QString& midDate, const QString& endDate) {
        QList<Assessment>& formalList = stores->assessments.formal;
        formalList.append(
            formal(u"ass-lrg-"_s + n + u"-cat", termId, u"CAT"_s, 15, 30, locked, catDate));
        formalList.append(
            formal(u"ass-lrg-"_s + n + u"-mid", termId, u"midterm"_s, 15, 100, locked, midDate));
        formalList.append(
            formal(u"ass-lrg-"_s + n + u"-end", termId, u"endterm"_s, 70, 100, locked, endDate));
    };
    term(u"term-lrg-26-1"_s, u"1"_s, true, u"2026-02-10"_s, u"2026-02-24"_s, u"2026-03-30"_s);
    term(kTerm, u"2"_s, false, u"2026-06-03"_s, u"2026-06-22"_s, u"2026-08-05"_s);
    // Everything the synthesiser reads but does not own is built beforehand:
    // the register, the allocations, the practice assessments, the histories.
    for (const School& s : schools(*stores)) {
        teachingAllocations(*stores, s.id);
        assessments(*stores, s.id);
    }
    studentAttendanceRate(*stores, u"sch-nhh"_s, u"stu-001"_s);
    return stores;
}

qsizetype marksOfSchool(const MarkStore& st, const QString& schoolId) {
    const qint32 school = st.find(schoolId);
    qsizetype n = 0;
    for (const MarkRow& row : st.rows)
        n += row.school == school;
    return n;
}

void BM_MarkSynthesis(benchmark::State& state) {
    const auto stores = largeStores();
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetMarks(*stores);
        const double before = heapInUse();
        state.ResumeTiming();
        benchmark::DoNotOptimize(markStore(*stores).rows.size());
        state.PauseTiming();
        held = heapInUse() - before;
        state.ResumeTiming();
    }
    const MarkStore& st = markStore(*stores);
    state.counters["marks"] = double(st.rows.size());
    state.counters["large_school_marks"] = double(marksOfSchool(st, kLarge));
    state.counters["submissions"] = double(st.submissions.size());
    state.counters["held_MiB"] = held / kMiB;
    state.counters["bytes_per_mark"] = held / double(st.rows.size());
}
BENCHMARK(BM_MarkSynthesis)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The first build in a process, pages faulted in as it goes: what the first
// screen to read the marks waits for.
void BM_MarkSynthesisFirstUse(benchmark::State& state) {
    std::unique_ptr<Stores> stores;
    for (auto _ : state) {
        state.PauseTiming();
        stores = largeStores();
        state.ResumeTiming();
        benchmark::DoNotOptimize(markStore(*stores).rows.size());
    }
}
BENCHMARK(BM_MarkSynthesisFirstUse)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: every stored mark read once, the term's scores of the school
// summed. The ratio is taken inside one run, so both see the same machine state.
class PlainPass {
public:
    explicit PlainPass(const Stores& stores)
        : m_store(markStore(stores))
        , m_ofTerm(size_t(m_store.texts.size()), 0)
        , m_school(m_store.find(kLarge)) {
        for (const Assessment& a : assessments(stores, kLarge, kTerm))
            if (const qint32 t = m_store.find(a.id); t >= 0)
                m_ofTerm[size_t(t)] = 1;
    }

    void run() const {
        double sum = 0;
        for (const MarkRow& row : m_store.rows)
            if (row.school == m_school && m_ofTerm[size_t(row.assessment)])
                sum += row.score;
        benchmark::DoNotOptimize(sum);
    }

private:
    const MarkStore& m_store;
    std::vector<char> m_ofTerm;
    qint32 m_school;
};

void BM_TermResults(benchmark::State& state) {
    const auto stores = largeStores();
    const PlainPass plainPass(*stores);

    // Thread CPU time: the machine may be shared, and both halves should
    // be charged only for their own work.
    using Clock = ThreadClock;
    Clock::duration pass{}, results{}, copy{}, records{};
    qsizetype students = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plainPass.run();
        const auto t1 = Clock::now();
        const TermResults r = termResults(*stores, kLarge, kTerm);
        benchmark::DoNotOptimize(r.students.size());
        const auto t2 = Clock::now();
        // What building the answer alone costs: a deep copy of it (the
        // register it holds is the stores' own, shared, so it is not copied).
        TermResults answer;
        answer.students = QList<TermStudentResult>(r.students.cbegin(), r.students.cend());
        answer.subjectResults =
            QList<TermSubjectResult>(r.subjectResults.cbegin(), r.subjectResults.cend());
        answer.paperResults =
            QList<TermPaperResult>(r.paperResults.cbegin(), r.paperResults.cend());
        answer.subjects = QList<TermSubject>(r.subjects.cbegin(), r.subjects.cend());
        answer.teachers = QList<TermTeacher>(r.teachers.cbegin(), r.teachers.cend());
        answer.streamNames = QStringList(r.streamNames.cbegin(), r.streamNames.cend());
        answer.grades = QList<GradeResult>(r.grades.cbegin(), r.grades.cend());
        benchmark::DoNotOptimize(answer.students.size());
        const auto t3 = Clock::now();
        // Every student's result as a record of its own, for comparison: what
        // a caller needing them all pays on top.
        const QList<StudentTermResult> each = r.records();
        benchmark::DoNotOptimize(each.size());
        const auto t4 = Clock::now();
        pass += t1 - t0;
        results += t2 - t1;
        copy += t3 - t2;
        records += t4 - t3;
        students = r.students.size();
    }
    const double iterations = double(state.iterations());
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / iterations;
    };
    state.counters["students"] = double(students);
    state.counters["term_marks"] = double(marks(*stores, kLarge, {{}, {}, {}, kTerm}).size());
    state.counters["pass_ms"] = ms(pass);
    state.counters["results_ms"] = ms(results);
    state.counters["ratio_to_pass"] = ms(results) / ms(pass);
    state.counters["answer_copy_ms"] = ms(copy);
    state.counters["ratio_to_copy"] = ms(results) / ms(copy);
    state.counters["records_ms"] = ms(records);
}
BENCHMARK(BM_TermResults)->Unit(benchmark::kMillisecond);

void BM_TermResultsAfterWrite(benchmark::State& state) {
    const auto stores = largeStores();
    const PlainPass plainPass(*stores);
    // Saving a mark again with its own score: a write that changes no figure.
    const Mark mark = marks(*stores, kLarge, {{}, {}, {}, kTerm}).constFirst();
    const QList<MarkEntry> same{{mark.studentId, mark.score, mark.paperCode}};

    using Clock = ThreadClock;
    Clock::duration pass{}, results{};
    for (auto _ : state) {
        saveMarks(*stores, kLarge, mark.assessmentId, mark.subjectId, same, mark.enteredBy);
        const auto t0 = Clock::now();
        plainPass.run();
        const auto t1 = Clock::now();
        const TermResults r = termResults(*stores, kLarge, kTerm);
        benchmark::DoNotOptimize(r.students.size());
        const auto t2 = Clock::now();
        pass += t1 - t0;
        results += t2 - t1;
    }
    const double iterations = double(state.iterations());
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / iterations;
    };
    state.counters["pass_ms"] = ms(pass);
    state.counters["results_ms"] = ms(results);
    state.counters["ratio_to_pass"] = ms(results) / ms(pass);
}
BENCHMARK(BM_TermResultsAfterWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
