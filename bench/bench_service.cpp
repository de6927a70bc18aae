// School service over loopback, each figure next to its floor: the minimal
// responder (bench/loopback.h) sending the same bytes. The service runs on its
// own thread; the benchmark talks to it through plain blocking sockets, as
// any HTTP client would.
//
//   BM_FloorSession            the minimal responder alone, p50 / p99
//   BM_Bootstrap/<students>    GET /api/bootstrap of the large school, uncached
//                              (the school's kept answers dropped before each),
//                              and the same bytes from the minimal responder
//   BM_BootstrapRepeated       the same, nothing changed in between
//   BM_Session/<connections>   GET /api/session, keep-alive, p50 / p99, req/s
//                              next to the minimal responder's
//   BM_SessionUnderLoad        the same while two clients load the bootstrap
//   BM_MarksOneSheet*          GET /api/marks of one assessment and subject of the
//                              large school, as mark entry sends it
//   BM_PasswordSignIn          POST /api/session/sign-in of a school database
//                              (Argon2id check and a new session), one client
//   BM_SessionWithBearer/<c>   GET /api/session of that database with the
//                              session token: next to BM_Session/<c>

#include "bench/loopback.h"
#include "bench/servicethread.h"
#include "core/academics/assessments.h"
#include "core/academics/marks.h"
#include "core/academics/subjects.h"
#include "core/access/users.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"
#include "server/auth/initcommand.h"
#include "server/http/schoolservice.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kitabora;
using kitabora::bench::LoopbackClient;
using kitabora::bench::MinimalResponder;
using kitabora::bench::ServiceThread;

namespace {

ServiceOptions benchOptions(SeedKind seed, int students = 0) {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    options.seed = seed;
    if (students > 0)
        options.largeSchoolStudents = students;
    return options;
}

QByteArray largeSchoolPrincipal() {
    Stores stores = Stores::demonstration();
    makeLargeSchool(stores);
    const QList<AppUser> users = usersOf(stores, QString::fromUtf16(kLargeSchoolId));
    return users.isEmpty() ? QByteArray() : users.first().id.toUtf8();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each of `connections` clients sends `perClient` GETs; latencies in ms.
bool runClients(quint16 port, int connections, int perClient, const QByteArray& path,
                const QByteArray& user, std::vector<double>* latencies) {
    std::vector<std::vector<double>> each;
    each.resize(size_t(connections));
    std::atomic<bool> failed = false;
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            LoopbackClient client(port);
            each[size_t(c)].reserve(size_t(perClient));
            for (int i = 0; i < perClient && !failed; ++i) {
                const Clock::time_point start = Clock::now();
                if (client.get(path, user) < 0)
                    failed = true;
                each[size_t(c)].push_back(millisecondsSince(start));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<double>& e : each)
        latencies->insert(latencies->end(), e.begin(), e.end());
    return !failed;
}

void reportLatencies(benchmark::State& state, const std::vector<double>& latencies) {
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.SetItemsProcessed(qint64(latencies.size()));
}

// --- floors -----------------------------------------------------------------

void BM_FloorSession(benchmark::State& state) {
    const int connections = int(state.range(0));
    const MinimalResponder responder(QByteArray(600, 'x'));
    std::vector<double> latencies;
    for (auto _ : state) {
        if (!runClients(responder.port(), connections, 2000, "/api/session", "x", &latencies)) {
            state.SkipWithError("responder failed");
            break;
        }
    }
    reportLatencies(state, latencies);
}
BENCHMARK(BM_FloorSession)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// --- the service --------------------------------------------------------------

// One GET of the body through the floor responder, in ms.
double floorGet(LoopbackClient& floor) {
    const Clock::time_point start = Clock::now();
    floor.get("/api/bootstrap", "x");
    return millisecondsSince(start);
}

// Every iteration times the service and the floor one after the other, so
// the ratio compares the two under the same machine state.
void BM_Bootstrap(benchmark::State& state) {
    const ServiceThread service(benchOptions(SeedKind::Large, int(state.range(0))));
    const QByteArray principal = largeSchoolPrincipal();
    LoopbackClient client(service.port());
    const qint64 size = client.get("/api/bootstrap", principal);
    const MinimalResponder responder(QByteArray(qMax<qint64>(0, size), 'x'));
    LoopbackClient floor(responder.port());
    double served = 0, floors = 0;
    for (auto _ : state) {
        service.service()->invalidateSchool(QString::fromUtf16(kLargeSchoolId));
        const Clock::time_point start = Clock::now();
        if (client.get("/api/bootstrap", principal) < 0) {
            state.SkipWithError("bootstrap request failed");
            break;
        }
        served += millisecondsSince(start);
        floors += floorGet(floor);
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["service_ms"] = served / n;
    state.counters["floor_ms"] = floors / n;
    state.counters["ratio"] = served / std::max(floors, 1e-9);
    state.counters["bytes"] = double(size);
    state.SetLabel("goal: ratio <= 25 (floor: the same bytes from the minimal responder)");
}
BENCHMARK(BM_Bootstrap)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

void BM_BootstrapRepeated(benchmark::State& state) {
    const ServiceThread service(benchOptions(SeedKind::Large, int(state.range(0))));
    const QByteArray principal = largeSchoolPrincipal();
    LoopbackClient client(service.port());
    const qint64 size = client.get("/api/bootstrap", principal);
    const MinimalResponder responder(QByteArray(qMax<qint64>(0, size), 'x'));
    LoopbackClient floor(responder.port());
    double served = 0, floors = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (client.get("/api/bootstrap", principal) < 0) {
            state.SkipWithError("bootstrap request failed");
            break;
        }
        served += millisecondsSince(start);
        floors += floorGet(floor);
    }
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["service_ms"] = served / n;
    state.counters["floor_ms"] = floors / n;
    state.counters["ratio"] = served / std::max(floors, 1e-9);
    state.SetLabel("goal: ratio <= 3");
}
BENCHMARK(BM_BootstrapRepeated)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(100);

// Requests per second of `connections` clients sending `perClient` GETs each.
double requestsPerSecond(quint16 port, int connections, int perClient, const QByteArray& user,
                         std::vector<double>* latencies) {
    const Clock::time_point start = Clock::now();
    if (!runClients(port, connections, perClient, "/api/session", user, latencies))
        return -1;
    return double(connections) * perClient / (millisecondsSince(start) / 1000.0);
}

// GET /api/session next to the minimal responder answering as many bytes,
// both with the same clients in the same run; the 8-connection run also
// gives its throughput over the one-connection run's (goal: 4 times).
void BM_Session(benchmark::State& state) {
    const int connections = int(state.range(0));
    const ServiceThread service(benchOptions(SeedKind::Demo));
    LoopbackClient probe(service.port());
    probe.get("/api/session", "usr-001");
    const MinimalResponder responder(QByteArray(probe.lastBody().size(), 'x'));
    std::vector<double> latencies, floorLatencies, oneLatencies;
    double rps = 0, floorRps = 0, oneRps = 0;
    for (auto _ : state) {
        const double r =
            requestsPerSecond(service.port(), connections, 2000, "usr-001", &latencies);
        if (r < 0) {
            state.SkipWithError("session request failed");
            break;
        }
        rps += r;
        floorRps += requestsPerSecond(responder.port(), connections, 2000, "x", &floorLatencies);
        if (connections > 1)
            oneRps += requestsPerSecond(service.port(), 1, 2000, "usr-001", &oneLatencies);
    }
    reportLatencies(state, latencies);
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["req_per_s"] = rps / n;
    state.counters["floor_req_per_s"] = floorRps / n;
    state.counters["of_floor"] = rps / std::max(floorRps, 1e-9);
    if (connections > 1) {
        state.counters["x_of_one"] = rps / std::max(oneRps, 1e-9);
        state.SetLabel("goal: x_of_one >= 4");
    } else {
        state.SetLabel("goal: of_floor >= 0.5");
    }
}
BENCHMARK(BM_Session)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Session requests of the large school's principal while two other clients
// load its bootstrap again and again, uncached.
void BM_SessionUnderLoad(benchmark::State& state) {
    const ServiceThread service(benchOptions(SeedKind::Large));
    const QByteArray principal = largeSchoolPrincipal();
    std::atomic<bool> stop = false;
    std::atomic<int> loads = 0;
    std::vector<std::thread> loaders;
    for (int i = 0; i < 2; ++i) {
        loaders.emplace_back([&] {
            LoopbackClient client(service.port());
            while (!stop) {
                service.service()->invalidateSchool(QString::fromUtf16(kLargeSchoolId));
                if (client.get("/api/bootstrap", principal) > 0)
                    ++loads;
            }
        });
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        if (!runClients(service.port(), int(state.range(0)), 300, "/api/session", principal,
                        &latencies)) {
            state.SkipWithError("session request failed");
            break;
        }
    }
    stop = true;
    for (std::thread& t : loaders)
        t.join();
    reportLatencies(state, latencies);
    state.counters["bootstraps"] = loads.load();
    state.SetLabel("goal: p99_ms <= 10");
}
BENCHMARK(BM_SessionUnderLoad)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// GET /api/marks?assessmentId&subjectId as mark entry sends it: the
// principal gets the subject's marks in every stream, a teacher those of
// their own streams.
void marksOfOneSheet(benchmark::State& state, bool asTeacher) {
    Stores stores = Stores::demonstration();
    makeLargeSchool(stores);
    // The large school has no formal assessments yet; then the demonstration
    // school's sheets (about 40 students a stream) stand in.
    const QString school = formalAssessments(stores, QString::fromUtf16(kLargeSchoolId)).isEmpty()
                               ? u"sch-nhh"_s
                               : QString::fromUtf16(kLargeSchoolId);
    state.SetLabel(school.toStdString());
    const QList<AppUser> users = usersOf(stores, school);
    const auto found = std::find_if(users.cbegin(), users.cend(), [&](const AppUser& u) {
        return u.role == (asTeacher ? u"teacher"_s : u"principal"_s) && u.staffId;
    });
    if (found == users.cend()) {
        state.SkipWithError("no such user in the school");
        return;
    }
    const QList<TeachingAllocation> allocations =
        asTeacher ? allocationsOfStaff(stores, school, *found->staffId)
                  : teachingAllocations(stores, school);
    const QList<Assessment> assessments = formalAssessments(stores, school);
    if (allocations.isEmpty() || assessments.isEmpty()) {
        state.SkipWithError("the school has no formal assessment or allocation");
        return;
    }
    const TeachingAllocation alloc = allocations.first();
    const Assessment assessment = assessments.first();
    const QByteArray path = "/api/marks?assessmentId=" + assessment.id.toUtf8() +
                            "&subjectId=" + alloc.subjectId.toUtf8();

    const ServiceThread service(benchOptions(SeedKind::Large));
    LoopbackClient client(service.port());
    qint64 bytes = 0;
    for (auto _ : state) {
        const qint64 size = client.get(path, found->id.toUtf8());
        if (size < 0) {
            state.SkipWithError("marks request failed");
            break;
        }
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
    state.counters["marks"] = double(
        marks(stores, school, {assessment.id, alloc.subjectId, std::nullopt, std::nullopt}).size());
}

void BM_MarksOneSheetPrincipal(benchmark::State& state) {
    marksOfOneSheet(state, false);
}
BENCHMARK(BM_MarksOneSheetPrincipal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarksOneSheetTeacher(benchmark::State& state) {
    marksOfOneSheet(state, true);
}
BENCHMARK(BM_MarksOneSheetTeacher)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// A school database made by init, and its principal's one-time password.
struct SchoolDatabase {
    QTemporaryDir folder;
    QString file = folder.filePath(u"school.sqlite"_s);
    QByteArray password;

    SchoolDatabase() {
        QString printed;
        QString errors;
        QTextStream out(&printed);
        QTextStream err(&errors);
        runInitCommand({u"kitabora-service"_s, u"init"_s, u"--database"_s, file, u"--school-name"_s,
                        u"Bench Secondary"_s, u"--school-code"_s, u"bch"_s, u"--principal-name"_s,
                        u"Bench Principal"_s, u"--principal-email"_s, u"principal@bench.ke"_s},
                       out, err);
        password = QRegularExpression(u"One-time password[^:]*: (\\S+)"_s)
                       .match(printed)
                       .captured(1)
                       .toUtf8();
    }
    ServiceOptions options() const {
        ServiceOptions o;
        o.port = 0;
        o.database = file;
        return o;
    }
    QByteArray signInBody() const {
        return QJsonDocument(QJsonObject{{u"userId"_s, u"usr-001"_s},
                                         {u"password"_s, QString::fromUtf8(password)}})
            .toJson(QJsonDocument::Compact);
    }
};

} // namespace

void BM_PasswordSignIn(benchmark::State& state) {
    const SchoolDatabase school;
    const ServiceThread service(school.options());
    LoopbackClient client(service.port());
    for (auto _ : state) {
        if (client.post("/api/session/sign-in", "", school.signInBody()) < 0) {
            state.SkipWithError("sign-in failed");
            break;
        }
    }
}
BENCHMARK(BM_PasswordSignIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SessionWithBearer(benchmark::State& state) {
    const int connections = int(state.range(0));
    const SchoolDatabase school;
    const ServiceThread service(school.options());
    LoopbackClient client(service.port());
    if (client.post("/api/session/sign-in", "", school.signInBody()) < 0) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const QByteArray token =
        QJsonDocument::fromJson(client.lastBody()).object().value(u"token"_s).toString().toUtf8();
    // The user header's value is followed by the bearer's header line.
    const QByteArray userAndToken = "usr-001\r\nAuthorization: Bearer " + token;
    std::vector<double> latencies;
    for (auto _ : state) {
        if (!runClients(service.port(), connections, 2000, "/api/session", userAndToken,
                        &latencies)) {
            state.SkipWithError("session request failed");
            break;
        }
    }
    reportLatencies(state, latencies);
}
BENCHMARK(BM_SessionWithBearer)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
