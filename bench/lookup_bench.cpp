// GetAddress over every postal code of the national dictionary and AddressChoice for every
// municipality, in one process. The dictionary is the one the national checks build into the build
// tree (national-dictionary/PostCode), or TAVESK_BENCH_DICTIONARY (an index path) when set.
//   tavesk_bench --benchmark_filter=Lookup
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Rss.h"
#include "control/TaveskCtrl.h"

namespace {

std::string BenchDictionary() {
    if (const char* path = std::getenv("TAVESK_BENCH_DICTIONARY")) return path;
    return TAVESK_BINARY_DIR "/national-dictionary/PostCode.idx";
}

// One control on the national dictionary with every code and every municipality address.
struct NationalWork {
    NationalWork() {
        if (!ctrl->Initialize(BenchDictionary())) return;
        const CHeader& header = ctrl->Header();
        for (const CIndex1& prefecture : header.m_aIndex1) {
            for (int j = prefecture.m_wIndex2First;
                 j < prefecture.m_wIndex2First + prefecture.m_wIndex2Count; ++j) {
                addresses.push_back(prefecture.m_strName + header.m_aIndex2[j].m_strName);
                const int count = ctrl->LoadDetails(j);
                for (int k = 0; k < count; ++k) codes.push_back(ctrl->m_details[k].m_strCode);
            }
        }
    }
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
    std::vector<std::string> codes;
    std::vector<std::string> addresses;
};

NationalWork& Work() {
    static NationalWork work;
    return work;
}

bool Ready(benchmark::State& state) {
    if (!Work().codes.empty()) return true;
    state.SkipWithError(("no national dictionary at " + BenchDictionary() +
                         " (run the national checks first, or set TAVESK_BENCH_DICTIONARY)")
                            .c_str());
    return false;
}

// One iteration is a sweep over every code; the counters give the cost of one lookup.
void BM_LookupGetAddressEveryCode(benchmark::State& state) {
    if (!Ready(state)) return;
    CTaveskCtrl& ctrl = *Work().ctrl;
    ctrl.GetAddress("1000001");  // the prefix table is derived on first use, outside the timing
    const long rssBefore = ResidentKilobytes();
    std::size_t answered = 0;
    for (auto _ : state) {
        for (const std::string& code : Work().codes) {
            const std::string address = ctrl.GetAddress(code);
            answered += address.compare(0, 6, "ERROR:") != 0;
        }
    }
    const double lookups = static_cast<double>(Work().codes.size());
    state.counters["codes"] = lookups;
    state.counters["answered"] = static_cast<double>(answered) / state.iterations();
    state.counters["per_lookup"] = benchmark::Counter(
        lookups * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rss_growth_kB"] = static_cast<double>(ResidentKilobytes() - rssBefore);
}
BENCHMARK(BM_LookupGetAddressEveryCode)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same codes in a fixed random order: every lookup reads its municipality's run.
void BM_LookupGetAddressShuffled(benchmark::State& state) {
    if (!Ready(state)) return;
    CTaveskCtrl& ctrl = *Work().ctrl;
    ctrl.GetAddress("1000001");
    std::vector<std::string> codes = Work().codes;
    std::shuffle(codes.begin(), codes.end(), std::mt19937(20231));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ctrl.GetAddress(codes[i]));
        if (++i == codes.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupGetAddressShuffled)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_LookupAddressChoiceEveryMunicipality(benchmark::State& state) {
    if (!Ready(state)) return;
    CTaveskCtrl& ctrl = *Work().ctrl;
    const long rssBefore = ResidentKilobytes();
    for (auto _ : state) {
        for (const std::string& address : Work().addresses) {
            benchmark::DoNotOptimize(ctrl.AddressChoice(address));
        }
    }
    const double calls = static_cast<double>(Work().addresses.size());
    state.counters["municipalities"] = calls;
    state.counters["per_call"] = benchmark::Counter(
        calls * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rss_growth_kB"] = static_cast<double>(ResidentKilobytes() - rssBefore);
}
BENCHMARK(BM_LookupAddressChoiceEveryMunicipality)->Unit(benchmark::kMillisecond);

// The first use on a dictionary without a stored table: reading the data file once.
void BM_LookupDerivePrefixTable(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) {
        auto ctrl = std::make_unique<CTaveskCtrl>();
        ctrl->Initialize(BenchDictionary());
        benchmark::DoNotOptimize(ctrl->PrefixTable(*ctrl, 100));
        state.counters["stored"] = ctrl->PrefixTableWasStored();
    }
}
BENCHMARK(BM_LookupDerivePrefixTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

namespace {

// Decoding records lazily or all at once: a fresh image (the benchmark's own control is kept
// apart by opening a copy of the files) opened and then every run decoded, against opened and one
// code looked up.
const std::string& ImageCopy() {
    static const std::string prefix = [] {
        const std::string from = BenchDictionary();
        const std::string base = from.substr(0, from.size() - 4);
        const std::string to = std::string(TAVESK_BINARY_DIR) + "/bench-image-copy";
        for (const char* ext : {".idx", ".dat"}) {
            std::ifstream in(base + ext, std::ios::binary);
            std::ofstream out(to + ext, std::ios::binary);
            out << in.rdbuf();
        }
        return to;
    }();
    return prefix;
}

void BM_ImageOpenAndDecodeEveryRun(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) {
        auto ctrl = std::make_unique<CTaveskCtrl>();
        ctrl->Initialize(ImageCopy() + ".idx");
        int records = 0;
        for (int j = 0; j < ctrl->Header().m_wIndex2Used; ++j) records += ctrl->LoadDetails(j);
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_ImageOpenAndDecodeEveryRun)->Unit(benchmark::kMillisecond);

void BM_ImageOpenAndLookUpOneCode(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) {
        auto ctrl = std::make_unique<CTaveskCtrl>();
        ctrl->Initialize(ImageCopy() + ".idx");
        benchmark::DoNotOptimize(ctrl->GetAddress("1000005"));
    }
}
BENCHMARK(BM_ImageOpenAndLookUpOneCode)->Unit(benchmark::kMillisecond);

}  // namespace
