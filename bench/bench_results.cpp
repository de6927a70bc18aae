// Term results as the results calls and the report cards use them:
// - GET /api/results/class/{classId} over loopback: the answer kept for the
//   school's version (goal: 10 ms), and rebuilt from the kept term results;
// - what a call costs when nothing is kept (after a mark changes): the
//   engine on a copy of the school's stores, the class view and its JSON,
//   for the large school (2,000 students, two terms of marks);
// - a stream's report cards as one PDF, 50 cards (goal: 1 s, 2 MB).
#include "client/screens/results/reportcardprint.h"
#include "core/academics/marks.h"
#include "core/academics/results.h"
#include "core/academics/resultsbyclass.h"
#include "core/academics/resultsjson.h"
#include "core/academics/subjects.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"
#include "loopback.h"
#include "servicethread.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kitabora;
using namespace Qt::StringLiterals;
using kitabora::bench::LoopbackClient;
using kitabora::bench::ServiceThread;

namespace {

const QString kLarge = QString::fromUtf16(kLargeSchoolId);

Assessment formal(const QString& id, const QString& termId, const QString& type, double weight,
                  double maxScore) {
    Assessment a;
    a.id = id;
    a.schoolId = kLarge;
    a.termId = termId;
    a.name = type;
    a.type = type;
    a.weight = weight;
    a.maxScore = maxScore;
    a.isLocked = true;
    a.date = u"2026-06-03"_s;
    return a;
}

// The large school with marked CAT, mid-term and end-term in two terms.
std::unique_ptr<Stores> largeStores() {
    auto stores = std::make_unique<Stores>(Stores::demonstration());
    makeLargeSchool(*stores);
    addDemonstrationMarks(*stores);
    for (const auto& [term, n] :
         {std::pair{u"term-lrg-26-1"_s, u"1"_s}, {u"term-lrg-26-2"_s, u"2"_s}}) {
        stores->assessments.formal.append(
            formal(u"ass-lrg-"_s + n + u"-cat", term, u"CAT"_s, 15, 30));
        stores->assessments.formal.append(
            formal(u"ass-lrg-"_s + n + u"-mid", term, u"midterm"_s, 15, 100));
        stores->assessments.formal.append(
            formal(u"ass-lrg-"_s + n + u"-end", term, u"endterm"_s, 70, 100));
    }
    for (const School& s : schools(*stores)) {
        teachingAllocations(*stores, s.id);
        assessments(*stores, s.id);
    }
    markStore(*stores);
    return stores;
}

// The school the service's results calls are measured on: the large school
// when its seed has marked assessments, else the demonstration school.
struct Target {
    QString schoolId;
    QByteArray principal;
    QByteArray path;
};

Target serviceTarget() {
    Stores stores = Stores::demonstration();
    makeLargeSchool(stores);
    const QString school = formalAssessments(stores, kLarge).isEmpty() ? u"sch-nhh"_s : kLarge;
    Target t;
    t.schoolId = school;
    for (const AppUser& u : usersOf(stores, school))
        if (u.role == u"principal") {
            t.principal = u.id.toUtf8();
            break;
        }
    const QString term = defaultTermId(stores, school);
    // The class with the most streams.
    QString best;
    qsizetype most = -1;
    for (const SchoolClass& c : classesOf(stores, school)) {
        qsizetype n = 0;
        for (const Stream& s : streamsOf(stores, school))
            n += s.classId == c.id;
        if (n > most) {
            most = n;
            best = c.id;
        }
    }
    t.path = (u"/api/results/class/"_s + best + u"?termId="_s + term).toUtf8();
    return t;
}

ServiceOptions options() {
    ServiceOptions o;
    o.port = 0;
    o.database = u":memory:"_s;
    o.seed = SeedKind::Large;
    return o;
}

void BM_ClassResultsRepeated(benchmark::State& state) {
    const ServiceThread service(options());
    const Target target = serviceTarget();
    state.SetLabel(target.schoolId.toStdString());
    LoopbackClient client(service.port());
    qint64 size = client.get(target.path, target.principal);
    for (auto _ : state)
        size = client.get(target.path, target.principal);
    if (size <= 0)
        state.SkipWithError("results request failed");
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ClassResultsRepeated)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kept answers dropped, the term's results still kept.
void BM_ClassResultsAnswerRebuilt(benchmark::State& state) {
    const ServiceThread service(options());
    const Target target = serviceTarget();
    state.SetLabel(target.schoolId.toStdString());
    LoopbackClient client(service.port());
    qint64 size = client.get(target.path, target.principal);
    for (auto _ : state) {
        state.PauseTiming();
        service.service()->invalidateSchool(target.schoolId);
        state.ResumeTiming();
        size = client.get(target.path, target.principal);
    }
    if (size <= 0)
        state.SkipWithError("results request failed");
}
BENCHMARK(BM_ClassResultsAnswerRebuilt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing kept: what the first call after a change computes, without HTTP.
void BM_ClassResultsUncachedLarge(benchmark::State& state) {
    const auto stores = largeStores();
    const QString term = u"term-lrg-26-2"_s;
    const QString classId = classesOf(*stores, kLarge).first().id;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const Stores copy = *stores;
        const TermResults results = termResults(copy, kLarge, term);
        const QByteArray answer =
            QJsonDocument(toJson(*classResults(copy, kLarge, classId, results)))
                .toJson(QJsonDocument::Compact);
        bytes = answer.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ClassResultsUncachedLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the figure above: one plain pass over the same marks.
void BM_PlainPassOverMarksLarge(benchmark::State& state) {
    const auto stores = largeStores();
    const MarkStore& st = markStore(*stores);
    for (auto _ : state) {
        double sum = 0;
        for (const MarkRow& row : st.rows)
            sum += row.score;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["marks"] = double(st.rows.size());
}
BENCHMARK(BM_PlainPassOverMarksLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamReportCardsPdf(benchmark::State& state) {
    const auto stores = largeStores();
    const QList<StudentTermResult> results =
        termResults(*stores, kLarge, u"term-lrg-26-2"_s).records();
    const School school = *schoolById(*stores, kLarge);
    QList<ReportCard> cards;
    for (qsizetype i = 0; i < results.size() && cards.size() < state.range(0); ++i)
        cards.append(
            reportCardFor(*stores, school, results.at(i), u"term-lrg-26-2"_s, u"Term 2, 2026"_s));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cards.pdf"_s);
    for (auto _ : state)
        if (!writeReportCardsPdf(cards, path))
            state.SkipWithError("the PDF was not written");
    state.counters["cards"] = double(cards.size());
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_StreamReportCardsPdf)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The PDF writer lays text out with the platform's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
