// Term results as the results calls and the report cards use them:
// - GET /api/results/class/{classId} over loopback for the large school's
//   biggest class: the answer kept for the school's version (goal: 10 ms),
//   rebuilt from the kept term results, and the first call after a teacher
//   saves a mark, when the term's results are worked out again;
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
#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"
#include "loopback.h"
#include "server/seed/seeder.h"
#include "server/storage/database.h"
#include "servicethread.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kitabora;
using namespace Qt::StringLiterals;
using kitabora::bench::LoopbackClient;
using kitabora::bench::ServiceThread;

namespace {

const QString kLarge = QString::fromUtf16(kLargeSchoolId);
const QString kOpenTerm = u"term-lrg-26-2"_s;

Assessment formal(const QString& id, const QString& termId, const QString& type, double weight,
                  double maxScore, bool locked) {
    Assessment a;
    a.id = id;
    a.schoolId = kLarge;
    a.termId = termId;
    a.name = type;
    a.type = type;
    a.weight = weight;
    a.maxScore = maxScore;
    a.isLocked = locked;
    a.date = u"2026-06-03"_s;
    return a;
}

// The large school with marked CAT, mid-term and end-term in two terms, the
// first closed and the second open for mark entry.
std::unique_ptr<Stores> largeStores() {
    auto stores = std::make_unique<Stores>(Stores::demonstration());
    makeLargeSchool(*stores);
    addDemonstrationMarks(*stores);
    for (const auto& [term, n] : {std::pair{u"term-lrg-26-1"_s, u"1"_s}, {kOpenTerm, u"2"_s}}) {
        const bool locked = term != kOpenTerm;
        stores->assessments.formal.append(
            formal(u"ass-lrg-"_s + n + u"-cat", term, u"CAT"_s, 15, 30, locked));
        stores->assessments.formal.append(
            formal(u"ass-lrg-"_s + n + u"-mid", term, u"midterm"_s, 15, 100, locked));
        stores->assessments.formal.append(
            formal(u"ass-lrg-"_s + n + u"-end", term, u"endterm"_s, 70, 100, locked));
    }
    for (const School& s : schools(*stores)) {
        teachingAllocations(*stores, s.id);
        assessments(*stores, s.id);
    }
    markStore(*stores);
    return stores;
}

// The large school's class with the most streams, as its principal asks for
// it, and one mark of the open term a teacher of the class changes between calls.
struct Target {
    QByteArray principal;
    QByteArray path;
    QByteArray teacher;
    QJsonObject sheet;     // assessmentId, subjectId, streamId
    QString studentId;     // whose mark is saved
    QByteArray unlockBody; // the principal's unlocking of the sheet, when it is submitted

    QByteArray markBody(int score) const {
        QJsonObject body = sheet;
        body.insert(u"entries"_s,
                    QJsonArray{QJsonObject{{u"studentId"_s, studentId}, {u"score"_s, score}}});
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
};

Target serviceTarget(const Stores& stores) {
    Target t;
    const QList<AppUser> users = usersOf(stores, kLarge);
    for (const AppUser& u : users)
        if (u.role == u"principal") {
            t.principal = u.id.toUtf8();
            break;
        }
    QString best;
    qsizetype most = -1;
    for (const SchoolClass& c : classesOf(stores, kLarge)) {
        qsizetype n = 0;
        for (const Stream& s : streamsOf(stores, kLarge))
            n += s.classId == c.id;
        if (n > most) {
            most = n;
            best = c.id;
        }
    }
    t.path = (u"/api/results/class/"_s + best + u"?termId="_s + kOpenTerm).toUtf8();
    const QString assessment = u"ass-lrg-2-cat"_s;
    for (const TeachingAllocation& a : teachingAllocations(stores, kLarge)) {
        const auto user = std::find_if(users.cbegin(), users.cend(),
                                       [&](const AppUser& u) { return u.staffId == a.staffId; });
        const std::optional<Stream> stream = streamById(stores, a.streamId);
        if (a.classId != best || user == users.cend() || !stream)
            continue;
        const QList<Student> roster = streamRoster(stores, kLarge, stream->name);
        if (roster.isEmpty())
            continue;
        t.teacher = user->id.toUtf8();
        t.sheet = {{u"assessmentId"_s, assessment},
                   {u"subjectId"_s, a.subjectId},
                   {u"streamId"_s, a.streamId}};
        t.studentId = roster.first().id;
        if (const std::optional<MarkSubmission> submitted =
                submissionFor(stores, kLarge, assessment, a.subjectId, a.streamId);
            submitted && submitted->status == u"locked")
            t.unlockBody = QJsonDocument(QJsonObject{{u"submissionId"_s, submitted->id}})
                               .toJson(QJsonDocument::Compact);
        break;
    }
    return t;
}

// The stores above seeded once into a database file, with what the services
// below are measured on.
struct SeededLargeSchool {
    QTemporaryDir dir;
    QString file;
    Target target;
};

const SeededLargeSchool& seededLargeSchool() {
    static const SeededLargeSchool seeded = [] {
        SeededLargeSchool out;
        out.file = out.dir.filePath(u"large.sqlite"_s);
        const auto stores = largeStores();
        out.target = serviceTarget(*stores);
        Database database(*DatabaseLocation::parse(out.file, nullptr));
        QString error;
        if (!database.open(&error) || !database.ensureSchema(&error) ||
            !seedIfEmpty(
                database, u"large"_s, [&] { return payloadsOf(*stores); }, &error))
            qFatal("cannot seed the large school: %s", qPrintable(error));
        return out;
    }();
    return seeded;
}

// The school service over a copy of that database: the large school with two
// terms of marks, as such a school holds them by mid-year. Each service has a
// copy of its own, so what one benchmark writes no other reads.
class LargeSchoolService {
public:
    LargeSchoolService() {
        const SeededLargeSchool& seeded = seededLargeSchool();
        const QString file = m_dir.filePath(u"large.sqlite"_s);
        if (!QFile::copy(seeded.file, file))
            qFatal("cannot copy the seeded database");
        ServiceOptions o;
        o.port = 0;
        o.database = file;
        m_thread = std::make_unique<ServiceThread>(o);
    }

    const Target& target() const { return seededLargeSchool().target; }
    quint16 port() const { return m_thread->port(); }
    SchoolService* service() const { return m_thread->service(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServiceThread> m_thread;
};

void BM_ClassResultsRepeated(benchmark::State& state) {
    const LargeSchoolService service;
    const Target& target = service.target();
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
    const LargeSchoolService service;
    const Target& target = service.target();
    LoopbackClient client(service.port());
    qint64 size = client.get(target.path, target.principal);
    for (auto _ : state) {
        state.PauseTiming();
        service.service()->invalidateSchool(kLarge);
        state.ResumeTiming();
        size = client.get(target.path, target.principal);
    }
    if (size <= 0)
        state.SkipWithError("results request failed");
}
BENCHMARK(BM_ClassResultsAnswerRebuilt)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first call after a teacher saves a mark: the term's results worked out
// again from the school's new stores, then the class's answer.
void BM_ClassResultsFirstAfterMarkSaved(benchmark::State& state) {
    const LargeSchoolService service;
    const Target& target = service.target();
    LoopbackClient client(service.port());
    qint64 size = client.get(target.path, target.principal);
    if (!target.unlockBody.isEmpty() &&
        client.post("/api/marks/unlock", target.principal, target.unlockBody) <= 0) {
        state.SkipWithError("the mark sheet was not unlocked");
        return;
    }
    int score = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray body = target.markBody(score);
        score = (score + 1) % 30;
        if (client.post("/api/marks", target.teacher, body) <= 0) {
            state.SkipWithError("the mark was not saved");
            return;
        }
        state.ResumeTiming();
        size = client.get(target.path, target.principal);
    }
    if (size <= 0)
        state.SkipWithError("results request failed");
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ClassResultsFirstAfterMarkSaved)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing kept: what the first call after a change computes, without HTTP.
void BM_ClassResultsUncachedLarge(benchmark::State& state) {
    const auto stores = largeStores();
    const QString term = kOpenTerm;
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
    const QList<StudentTermResult> results = termResults(*stores, kLarge, kOpenTerm).records();
    const School school = *schoolById(*stores, kLarge);
    QList<ReportCard> cards;
    for (qsizetype i = 0; i < results.size() && cards.size() < state.range(0); ++i)
        cards.append(reportCardFor(*stores, school, results.at(i), kOpenTerm, u"Term 2, 2026"_s));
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
