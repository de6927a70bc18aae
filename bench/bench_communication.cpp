// SMS to every parent of the large school (about 2,000 recipients): the
// estimate the SMS tab recomputes on every change (goal: at most 20 ms) and a
// whole send through the built-in gateway (goal: at most 200 ms). Listing the
// recipients alone is the floor both are compared with.
#include "core/communication/communicationdemo.h"
#include "core/communication/smscampaigns.h"
#include "core/store/largeschool.h"
#include "core/store/stores.h"

#include <benchmark/benchmark.h>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kLarge = QString::fromUtf16(kLargeSchoolId);

void fillLargeSchool(Stores& stores) {
    addDemonstrationCommunication(stores);
    makeLargeSchool(stores);
    stores.sms.openingCredit.insert(kLarge, 100'000'000);
    allCampaigns(stores); // the demonstration campaigns, built once up front
}

void BM_RecipientsFloor(benchmark::State& state) {
    Stores stores = Stores::demonstration();
    fillLargeSchool(stores);
    qsizetype n = 0;
    for (auto _ : state) {
        const QList<SmsAddressee> r = groupRecipients(stores, kLarge, SmsGroup::school());
        n = r.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["recipients"] = double(n);
}
BENCHMARK(BM_RecipientsFloor)->Unit(benchmark::kMillisecond);

void BM_EstimateAllParents(benchmark::State& state) {
    Stores stores = Stores::demonstration();
    fillLargeSchool(stores);
    SmsEstimate e;
    for (auto _ : state) {
        e = estimateSend(stores, kLarge, u"fee-reminder"_s, SmsGroup::school(), {});
        benchmark::DoNotOptimize(e);
    }
    state.counters["recipients"] = e.recipients;
    state.counters["cost_KES"] = double(e.cost) / 100.0;
}
BENCHMARK(BM_EstimateAllParents)->Unit(benchmark::kMillisecond);

void BM_SendAllParents(benchmark::State& state) {
    Stores stores = Stores::demonstration();
    fillLargeSchool(stores);
    qsizetype n = 0;
    for (auto _ : state) {
        const SmsSendResult r =
            sendCampaign(stores, kLarge, u"fee-reminder"_s, SmsGroup::school(), u"Bursar"_s, {});
        if (!r.sent()) {
            state.SkipWithError(qPrintable(r.refusal));
            break;
        }
        n = r.campaign->recipients.size();
        // Each send starts from the same stores.
        state.PauseTiming();
        stores.sms.campaigns.removeFirst();
        stores.announcements.messageLog.removeFirst();
        state.ResumeTiming();
    }
    state.counters["recipients"] = double(n);
}
BENCHMARK(BM_SendAllParents)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
