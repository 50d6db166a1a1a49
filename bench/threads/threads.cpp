// Lookups or resolutions per second on N threads at once, each thread with its own control on the
// one dictionary (so all share its image), over every code or every generated address of the
// national dictionary in a shuffled order. Prints one JSON line. tools/bench.sh runs it for the
// thread-scaling figures and plot.
//   tavesk_threads [--dic PATH] [--threads N] [--seconds S] [--what lookups|resolutions]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../Rss.h"
#include "control/TaveskCtrl.h"
#include "support/AddressSet.h"

int main(int argc, char** argv) {
    std::string dic = TAVESK_BINARY_DIR "/PostCode.idx";
    int threads = 1;
    double seconds = 2;
    std::string what = "lookups";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dic")) dic = argv[i + 1];
        if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--what")) what = argv[i + 1];
    }
    std::vector<std::string> work;
    {
        auto ctrl = std::make_unique<CTaveskCtrl>();
        if (!ctrl->Initialize(dic)) {
            std::fprintf(stderr, "tavesk_threads: cannot open %s\n", dic.c_str());
            return 3;
        }
        if (what == "lookups") {
            for (int j = 0; j < ctrl->Header().m_wIndex2Used; ++j) {
                const int count = ctrl->LoadDetails(j);
                for (int k = 0; k < count; ++k) work.push_back(ctrl->m_details[k].m_strCode);
            }
        } else {
            for (GeneratedAddress& a : GenerateAddresses(*ctrl)) work.push_back(a.strAddress);
        }
    }
    std::shuffle(work.begin(), work.end(), std::mt19937(20231));
    const bool lookups = what == "lookups";
    const long rssBefore = ResidentKilobytes();  // the work list, before any control

    std::atomic<bool> stop = false;
    std::atomic<long> done = 0;
    std::atomic<int> ready = 0;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            auto ctrl = std::make_unique<CTaveskCtrl>();
            ctrl->Initialize(dic);
            ++ready;
            while (ready.load() < threads) std::this_thread::yield();
            long n = 0;
            std::size_t i = (work.size() / threads) * t;
            while (!stop.load(std::memory_order_relaxed)) {
                for (int burst = 0; burst < 256; ++burst, ++n) {
                    const std::string& item = work[i];
                    if (++i == work.size()) i = 0;
                    if (lookups) {
                        const std::string address = ctrl->GetAddress(item);
                        if (address.empty()) std::abort();
                    } else {
                        ctrl->m_szFullAddress = item;
                        ctrl->OnSzFullAddressChanged();
                    }
                }
            }
            done += n;
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    const long rss = ResidentKilobytes();
    for (std::thread& thread : pool) thread.join();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "{\"what\":\"%s\",\"threads\":%d,\"items\":%ld,\"per_second\":%.0f,\"rss_kB\":%ld,"
        "\"rss_before_kB\":%ld}\n",
        what.c_str(), threads, done.load(), done.load() / took, rss, rssBefore);
    return 0;
}
