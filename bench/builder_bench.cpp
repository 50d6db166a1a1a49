// Building the national dictionary (target: under 2 s), and the share of it spent reading the
// source (unzip and, for the UTF-8 edition, conversion).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "builder/DictionaryBuilder.h"
#include "builder/KenAllSource.h"

namespace {

const char* const kNationalZip = TAVESK_SHARED_DATA "/ken_all.zip";

void BM_BuildNationalDictionary(benchmark::State& state) {
    if (!std::filesystem::exists(kNationalZip)) {
        state.SkipWithError("national file absent");
        return;
    }
    BuildOptions options;
    options.m_strSource = kNationalZip;
    options.m_strPrefix = TAVESK_BINARY_DIR "/bench-PostCode";
    BuildReport report;
    for (auto _ : state) {
        if (!BuildDictionary(options, report)) state.SkipWithError(report.m_strError.c_str());
    }
    state.counters["records"] = static_cast<double>(report.m_nWritten);
}
BENCHMARK(BM_BuildNationalDictionary)->Unit(benchmark::kMillisecond);

void BM_ReadNationalSource(benchmark::State& state) {
    if (!std::filesystem::exists(kNationalZip)) {
        state.SkipWithError("national file absent");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ReadSourceText(kNationalZip));
}
BENCHMARK(BM_ReadNationalSource)->Unit(benchmark::kMillisecond);

}  // namespace
