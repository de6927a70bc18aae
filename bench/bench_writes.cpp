// One write over loopback, from the request to the service's acknowledgement:
// POST /api/writes/admissions with a fresh write id, so every one is applied
// (one write transaction, the changed rows, the school's version, the audit
// row; on SQLite a synchronous commit). On SQLite always; on PostgreSQL when
// KITABORA_BENCH_POSTGRES names a database (postgres://user:pass@host:port/db);
// an empty one is seeded with the demonstration schools, and every run adds
// its learners under admission numbers of its own.

#include "bench/loopback.h"
#include "bench/servicethread.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace kitabora;
using kitabora::bench::LoopbackClient;
using kitabora::bench::ServiceThread;

namespace {

QByteArray admission(const QString& tag, qint64 n) {
    const QJsonObject body{
        {u"name"_s, u"Bench Learner %1"_s.arg(n)},
        {u"admissionNo"_s, u"BW/%1/%2"_s.arg(tag).arg(n)},
        {u"gender"_s, n % 2 ? u"F"_s : u"M"_s},
        {u"className"_s, u"Form 1"_s},
        {u"stream"_s, u"1 North"_s},
        {u"guardianName"_s, u"Guardian %1"_s.arg(n)},
        {u"guardianPhone"_s, u"0712 %1"_s.arg(int(n % 1000000), 6, 10, QLatin1Char('0'))},
        {u"guardianRelationship"_s, u"Mother"_s}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void admitOneByOne(benchmark::State& state, const QString& database) {
    ServiceOptions options;
    options.port = 0;
    options.database = database;
    options.seed = SeedKind::Demo;
    const ServiceThread service(options);
    if (service.port() == 0) {
        state.SkipWithError("the service did not start");
        return;
    }
    LoopbackClient client(service.port());
    // Each run admits under its own numbers: admission numbers are unique.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    qint64 n = 0;
    for (auto _ : state) {
        const QByteArray writeId =
            QByteArray("bench-") + tag.toLatin1() + '-' + QByteArray::number(++n);
        if (client.post("/api/writes/admissions", "usr-001", admission(tag, n),
                        QByteArray("X-Kitabora-Write-Id: ") + writeId + "\r\n") < 0) {
            state.SkipWithError("the write was not acknowledged");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AdmissionWriteSqlite(benchmark::State& state) {
    const QTemporaryDir folder;
    admitOneByOne(state, folder.filePath(u"bench.sqlite"_s));
}
BENCHMARK(BM_AdmissionWriteSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

void BM_AdmissionWritePostgres(benchmark::State& state) {
    const QString url = qEnvironmentVariable("KITABORA_BENCH_POSTGRES");
    if (url.isEmpty()) {
        state.SkipWithError("KITABORA_BENCH_POSTGRES is not set");
        return;
    }
    admitOneByOne(state, url);
}
BENCHMARK(BM_AdmissionWritePostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
