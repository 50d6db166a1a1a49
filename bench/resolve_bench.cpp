// Full-address resolution throughput on one core over addresses generated from every town record
// of the national dictionary (the one the national checks build into the build tree, or
// TAVESK_BENCH_DICTIONARY, an index path, when set), and the municipalities whose addresses take
// longest.
//   tavesk_bench --benchmark_filter=Resolve
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Rss.h"
#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "support/AddressSet.h"

namespace {

struct Workload {
    std::unique_ptr<CTaveskCtrl> ctrl = std::make_unique<CTaveskCtrl>();
    std::vector<GeneratedAddress> addresses;
    bool bOpen = false;
};

Workload& Work() {
    static Workload* work = [] {
        auto* w = new Workload;
        const char* path = std::getenv("TAVESK_BENCH_DICTIONARY");
        w->bOpen = w->ctrl->Initialize(
            path ? path : TAVESK_BINARY_DIR "/national-dictionary/PostCode.idx");
        if (w->bOpen) w->addresses = GenerateAddresses(*w->ctrl);
        return w;
    }();
    return *work;
}

void Resolve(CTaveskCtrl& ctrl, const std::string& address) {
    ctrl.m_szFullAddress = address;
    ctrl.OnSzFullAddressChanged();
    benchmark::DoNotOptimize(ctrl.m_szPostCode.data());
}

// One resolution per iteration, cycling through the generated set in dictionary order.
void BM_ResolveGeneratedSet(benchmark::State& state) {
    Workload& w = Work();
    if (!w.bOpen || w.addresses.empty()) {
        state.SkipWithError("no national dictionary (run the national checks first)");
        return;
    }
    std::size_t i = 0;
    const long rssBefore = ResidentKilobytes();
    for (auto _ : state) {
        Resolve(*w.ctrl, w.addresses[i].strAddress);
        if (++i == w.addresses.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["addresses"] = static_cast<double>(w.addresses.size());
    state.counters["rss_growth_kB"] = static_cast<double>(ResidentKilobytes() - rssBefore);
}
BENCHMARK(BM_ResolveGeneratedSet)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

// The same set in a fixed random order, as an unsorted customer list comes: no two addresses in a
// row share a municipality's run. The list itself is copied in that order, as a list read from a
// file lies in memory, so that what is measured is the resolver meeting runs at random, not the
// benchmark fetching its own strings from all over memory.
void BM_ResolveGeneratedSetShuffled(benchmark::State& state) {
    Workload& w = Work();
    if (!w.bOpen || w.addresses.empty()) {
        state.SkipWithError("no national dictionary (run the national checks first)");
        return;
    }
    std::vector<const std::string*> order;
    for (const GeneratedAddress& a : w.addresses) order.push_back(&a.strAddress);
    std::shuffle(order.begin(), order.end(), std::mt19937(20231));
    std::vector<std::string> list;
    list.reserve(order.size());
    for (const std::string* address : order) list.push_back(*address);
    std::size_t i = 0;
    for (auto _ : state) {
        Resolve(*w.ctrl, list[i]);
        if (++i == list.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveGeneratedSetShuffled)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

struct Municipality {
    std::string strName;  // UTF-8, with its record count
    std::vector<std::string> addresses;
};

// The municipalities by time per address, slowest first: each timed once over its addresses.
const std::vector<Municipality>& SlowestMunicipalities() {
    static const std::vector<Municipality> ranked = [] {
        Workload& w = Work();
        std::map<int, std::vector<std::string>> byMunicipality;
        for (const GeneratedAddress& a : w.addresses) {
            byMunicipality[a.nMunicipality].push_back(a.strAddress);
        }
        std::vector<std::pair<double, int>> perAddress;
        for (const auto& [j, addresses] : byMunicipality) {
            const auto start = std::chrono::steady_clock::now();
            for (const std::string& a : addresses) Resolve(*w.ctrl, a);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            perAddress.push_back({took.count() / static_cast<double>(addresses.size()), j});
        }
        std::sort(perAddress.rbegin(), perAddress.rend());
        std::vector<Municipality> out;
        const CHeader& header = w.ctrl->Header();
        for (const auto& [seconds, j] : perAddress) {
            out.push_back({Cp932ToUtf8(header.m_aIndex2[j].m_strName) + " (" +
                               std::to_string(header.m_aIndex2[j].m_wDetailCount) + " records)",
                           byMunicipality[j]});
        }
        return out;
    }();
    return ranked;
}

// The addresses of the n-th slowest municipality, resolved in turn.
void BM_ResolveSlowestMunicipality(benchmark::State& state) {
    const std::vector<Municipality>& ranked = SlowestMunicipalities();
    const auto n = static_cast<std::size_t>(state.range(0));
    if (n >= ranked.size()) {
        state.SkipWithError("no such municipality");
        return;
    }
    Workload& w = Work();
    const std::vector<std::string>& addresses = ranked[n].addresses;
    std::size_t i = 0;
    for (auto _ : state) {
        Resolve(*w.ctrl, addresses[i]);
        if (++i == addresses.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(ranked[n].strName);
}
BENCHMARK(BM_ResolveSlowestMunicipality)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

}  // namespace
