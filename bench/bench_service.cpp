// School service over loopback: session requests per second on one
// keep-alive connection, the time to answer the large school's bootstrap,
// and one mark sheet of the large school as mark entry fetches it.
// The service runs on its own thread; the benchmark talks to it through a
// plain blocking socket, as any HTTP client would.

#include "core/academics/assessments.h"
#include "core/academics/marks.h"
#include "core/academics/subjects.h"
#include "core/access/users.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"
#include "server/http/schoolservice.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

class ServiceThread final : public QThread {
public:
    explicit ServiceThread(ServiceOptions options)
        : m_options(std::move(options)) {
        start();
        m_ready.acquire();
    }
    ~ServiceThread() override {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }

protected:
    void run() override {
        SchoolService service(m_options);
        if (service.start())
            m_port = service.port();
        else
            qWarning().noquote() << service.errorString();
        m_ready.release();
        exec();
    }

private:
    ServiceOptions m_options;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

ServiceOptions benchOptions(SeedKind seed) {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    options.seed = seed;
    return options;
}

// One GET on a kept-alive connection; returns the body size, or -1.
qint64 fetch(QTcpSocket& socket, const QByteArray& path, const QByteArray& user) {
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Kitabora-User: " + user +
                 "\r\n\r\n");
    QByteArray buffer;
    qsizetype headerEnd = -1;
    qint64 length = -1;
    while (true) {
        if (headerEnd < 0) {
            headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const QByteArray head = buffer.left(headerEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (at < 0 || !head.startsWith("http/1.1 200"))
                    return -1;
                length =
                    head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            }
        }
        if (headerEnd >= 0 && buffer.size() >= headerEnd + 4 + length)
            return length;
        if (!socket.waitForReadyRead(30000))
            return -1;
        buffer += socket.readAll();
    }
}

void connectTo(QTcpSocket& socket, quint16 port, benchmark::State& state) {
    socket.connectToHost(u"127.0.0.1"_s, port);
    if (!socket.waitForConnected(5000))
        state.SkipWithError("cannot connect to the service");
}

void BM_SessionKeepAlive(benchmark::State& state) {
    const ServiceThread service(benchOptions(SeedKind::Demo));
    QTcpSocket socket;
    connectTo(socket, service.port(), state);
    for (auto _ : state) {
        if (fetch(socket, "/api/session", "usr-001") < 0) {
            state.SkipWithError("session request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionKeepAlive)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BootstrapLargeSchool(benchmark::State& state) {
    Stores stores = Stores::demonstration();
    makeLargeSchool(stores);
    const QList<AppUser> users = usersOf(stores, QString::fromUtf16(kLargeSchoolId));
    const QByteArray principal = users.isEmpty() ? QByteArray() : users.first().id.toUtf8();

    const ServiceThread service(benchOptions(SeedKind::Large));
    QTcpSocket socket;
    connectTo(socket, service.port(), state);
    qint64 bytes = 0;
    for (auto _ : state) {
        const qint64 size = fetch(socket, "/api/bootstrap", principal);
        if (size < 0) {
            state.SkipWithError("bootstrap request failed");
            break;
        }
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BootstrapLargeSchool)->Unit(benchmark::kMillisecond)->UseRealTime();

// GET /api/marks?assessmentId&subjectId as mark entry sends it: the
// principal gets the subject's marks in every stream, a teacher those of
// their own streams.
void marksOfOneSheet(benchmark::State& state, bool asTeacher) {
    Stores stores = Stores::demonstration();
    makeLargeSchool(stores);
    const QString school = QString::fromUtf16(kLargeSchoolId);
    const QList<AppUser> users = usersOf(stores, school);
    const auto found = std::find_if(users.cbegin(), users.cend(), [&](const AppUser& u) {
        return u.role == (asTeacher ? u"teacher"_s : u"principal"_s) && u.staffId;
    });
    if (found == users.cend()) {
        state.SkipWithError("no such user in the large school");
        return;
    }
    const TeachingAllocation alloc =
        asTeacher ? allocationsOfStaff(stores, school, *found->staffId).first()
                  : teachingAllocations(stores, school).first();
    const Assessment assessment = formalAssessments(stores, school).first();
    const QByteArray path = "/api/marks?assessmentId=" + assessment.id.toUtf8() +
                            "&subjectId=" + alloc.subjectId.toUtf8();

    const ServiceThread service(benchOptions(SeedKind::Large));
    QTcpSocket socket;
    connectTo(socket, service.port(), state);
    qint64 bytes = 0;
    for (auto _ : state) {
        const qint64 size = fetch(socket, path, found->id.toUtf8());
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
