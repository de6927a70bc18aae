// Paybill statements: reading an export of 10,000 rows into transactions,
// and importing those 10,000 rows into the service as one write over
// loopback (one transaction, on SQLite a synchronous commit), each time
// into a fresh service so every row is new.

#include "bench/loopback.h"
#include "bench/servicethread.h"
#include "core/finance/paybillfeed.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace kitabora;
using kitabora::bench::LoopbackClient;
using kitabora::bench::ServiceThread;

namespace {

// Pads to eight digits, so 42 gives SK00000042 and every row has its own code.
QString code(int n) {
    return u"SK"_s + QString::number(n).rightJustified(8, u'0');
}

// Builds the header and one line of 13 fields per row. The amount is quoted because it holds a
// comma, and the account number stands in the Details text while the last column stays empty.
QString statement(int rows) {
    QString text = u"Receipt No.,Completion Time,Initiation Time,Details,Transaction Status,"
                   u"Paid In,Withdrawn,Balance,Balance Confirmed,Reason Type,Other Party Info,"
                   u"Linked Transaction ID,A/C No.\r\n"_s;
    for (int n = 0; n < rows; ++n) {
        // Starting from 10000000 keeps the number at 12 digits: row 42 gives 254710000042.
        const QString phone = u"2547"_s + QString::number(10000000 + n);
        // Hours run from 10 to 21 and minutes from 10 to 59, so both have two digits without
        // padding.
        text += code(n) + u",2026-08-12 "_s + QString::number(10 + n % 12) + u':' +
                QString::number(10 + n % 50) + u":00,,\"Pay Bill from "_s + phone +
                u" - PARENT "_s + QString::number(n) + u" Acc. NHH/2024/"_s +
                QString::number(n % 1000) + u"\",Completed,\"1,500.00\",,,true,Pay Bill Online,"_s +
                phone + u" - PARENT "_s + QString::number(n) + u",,\r\n"_s;
    }
    return text;
}

void BM_ReadStatementOf10000Rows(benchmark::State& state) {
    const QString text = statement(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(readStatementCsv(text));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReadStatementOf10000Rows)->Unit(benchmark::kMillisecond);

void BM_ImportWriteOf10000Rows(benchmark::State& state) {
    // The request body comes from the reader's own transactions and is built once, so the loop
    // times neither reading nor JSON encoding.
    const StatementReading reading = readStatementCsv(statement(10000));
    QJsonArray rows;
    for (const MpesaTransaction& t : reading.transactions) {
        QString phone = t.phone;
        phone.remove(u' '); // as the client sends it
        // Each row is an array without keys, so the order of these values carries their meaning.
        rows.append(QJsonArray{t.transactionId, t.timestamp, phone, t.payerName, double(t.amount),
                               t.accountNumber});
    }
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"rows"_s, rows}}).toJson(QJsonDocument::Compact);
    state.counters["bodyKiB"] = double(body.size()) / 1024.0;
    for (auto _ : state) {
        // Starting the service and making the client stay outside the measured time.
        state.PauseTiming();
        const QTemporaryDir folder;
        ServiceOptions options;
        // Port 0 lets the system choose a free port; the client then asks the service which one it
        // got.
        options.port = 0;
        options.database = folder.filePath(u"bench.sqlite"_s);
        auto service = std::make_unique<ServiceThread>(options);
        LoopbackClient client(service->port());
        state.ResumeTiming();
        if (client.post("/api/writes/mpesa-import", "usr-012", body) < 0) {
            // SkipWithError doesn't leave the loop body by itself, hence the break.
            state.SkipWithError("the import was not acknowledged");
            break;
        }
        state.PauseTiming();
        // Stops the service while its folder still exists, as the database file lies in there, and
        // with the timer paused.
        service.reset();
        state.ResumeTiming();
    }
}
// Real time is used because the import runs on the service's thread, which this thread's CPU time
// would miss.
BENCHMARK(BM_ImportWriteOf10000Rows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
