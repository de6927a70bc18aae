// The Finance screen's reads on the large school (2,000 students, two terms
// billed, about 7,000 receipts), each timed right after a receipt changes
// the ledger, so nothing can lean on an earlier answer: the collection
// figures, the arrears tab and one student's statement (goal: 20 ms each);
// the match suggestions for one paybill line (goal: 2 ms); and auto-matching
// a queue of 500 paybill lines (goal: 200 ms).
#include "core/finance/arrears.h"
#include "core/finance/financesynthesiser.h"
#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "core/finance/mpesamatch.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"

#include <benchmark/benchmark.h>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

QString largeId() {
    return QString::fromUtf16(kLargeSchoolId);
}

// The large school with its synthesised ledger and a 500-line match queue.
Stores largeSchool() {
    Stores stores = Stores::demonstration();
    makeLargeSchool(stores);
    synthesiseFinance(stores, largeId(), {500, 12});
    return stores;
}

// A receipt against the i-th outstanding invoice: the change every read below follows.
void changeLedger(Stores& stores, const QList<Invoice>& owing, qsizetype i) {
    const Invoice& inv = owing.at(i % owing.size());
    recordPayment(stores, largeId(), inv.invoiceNo, 1, u"Cash"_s, QString(), u"Bursar"_s);
}

QList<Invoice> owingInvoices(const Stores& stores) {
    QList<Invoice> out;
    for (const Invoice& inv : invoicesFor(stores, largeId()))
        if (invoiceBalance(inv) > 1000)
            out.append(inv);
    return out;
}

void BM_CollectionFiguresAfterChange(benchmark::State& state) {
    Stores stores = largeSchool();
    const QList<Invoice> owing = owingInvoices(stores);
    qsizetype i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeLedger(stores, owing, i++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(financeFigures(stores, largeId()));
        benchmark::DoNotOptimize(termCollection(stores, largeId(), 2, 2026));
    }
}
BENCHMARK(BM_CollectionFiguresAfterChange)->Unit(benchmark::kMillisecond);

// What the Arrears tab reads: the lines, the class totals and the summary cards.
void BM_ArrearsAfterChange(benchmark::State& state) {
    Stores stores = largeSchool();
    const QList<Invoice> owing = owingInvoices(stores);
    qsizetype i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeLedger(stores, owing, i++);
        state.ResumeTiming();
        const QList<ArrearsLine> lines = arrearsList(stores, largeId());
        benchmark::DoNotOptimize(arrearsByClass(lines));
        benchmark::DoNotOptimize(arrearsSummary(lines, stores, largeId()));
    }
}
BENCHMARK(BM_ArrearsAfterChange)->Unit(benchmark::kMillisecond);

void BM_StudentStatementAfterChange(benchmark::State& state) {
    Stores stores = largeSchool();
    const QList<Invoice> owing = owingInvoices(stores);
    qsizetype i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString studentId = owing.at(i % owing.size()).studentId;
        changeLedger(stores, owing, i++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(studentStatement(stores, largeId(), studentId));
    }
}
BENCHMARK(BM_StudentStatementAfterChange)->Unit(benchmark::kMillisecond);

void BM_MatchCandidates(benchmark::State& state) {
    const Stores stores = largeSchool();
    const QList<MpesaTransaction> queue = unmatchedFor(stores, largeId());
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            matchCandidates(stores, largeId(), queue.at(i++ % queue.size()).id));
}
BENCHMARK(BM_MatchCandidates)->Unit(benchmark::kMillisecond);

void BM_AutoMatchQueueOf500(benchmark::State& state) {
    const Stores prepared = largeSchool();
    int matched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Stores stores = prepared;
        state.ResumeTiming();
        matched = autoMatch(stores, largeId(), u"Bursar"_s).matched;
        state.PauseTiming();
        stores = Stores(); // the copy's teardown stays out of the figure
        state.ResumeTiming();
    }
    state.counters["matched"] = matched;
    state.counters["queue"] = double(unmatchedFor(prepared, largeId()).size());
}
BENCHMARK(BM_AutoMatchQueueOf500)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
