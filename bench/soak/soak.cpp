// Soak run: many resolutions and lookups in one process, printing the resident set size as it goes,
// so that growth shows. Not a test: tools/bench.sh runs it and reports the figures.
//   tavesk_soak [--dic PATH] [--resolutions N] [--lookups N] [--dump-codes FILE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../Rss.h"
#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"

namespace {

// Every town of the dictionary as an address with house numbers, and every postal code.
void CollectWork(CTaveskCtrl& ctrl, std::vector<std::string>& addresses,
                 std::vector<std::string>& codes) {
    const CHeader& header = ctrl.Header();
    for (const CIndex1& prefecture : header.m_aIndex1) {
        // Each prefecture owns a contiguous range of municipality indexes, given by its first
        // index and a count.
        for (int j = prefecture.m_wIndex2First;
             j < prefecture.m_wIndex2First + prefecture.m_wIndex2Count; ++j) {
            const int count = ctrl.LoadDetails(j);
            for (int k = 0; k < count; ++k) {
                // The reference is used only until the next LoadDetails call, and what the lists
                // need is copied out of it.
                const CDetail& detail = ctrl.m_details[k];
                addresses.push_back(prefecture.m_strName + header.m_aIndex2[j].m_strName +
                                    detail.m_strTown + "1-2-3");
                // Both lists grow together, one entry per record, so they have the same length and
                // a code shared by several records is repeated.
                codes.push_back(detail.m_strCode);
            }
        }
    }
}

// The name is printed and also selects the work: main treats a phase whose name begins with "r" as
// resolutions.
struct Phase {
    const char* name;
    long count;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dic = TAVESK_BINARY_DIR "/PostCode.idx";
    long resolutions = 10'000'000, lookups = 10'000'000;
    std::string dumpCodes;
    // Options are read in pairs. An unknown option is skipped along with its value, and a last
    // option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dic")) dic = argv[i + 1];
        if (!std::strcmp(argv[i], "--resolutions")) resolutions = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--lookups")) lookups = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--dump-codes")) dumpCodes = argv[i + 1];
    }
    auto ctrl = std::make_unique<CTaveskCtrl>();
    if (!ctrl->Initialize(dic)) {
        std::fprintf(stderr, "tavesk_soak: cannot open %s\n", dic.c_str());
        return 3;
    }
    std::vector<std::string> addresses, codes;
    CollectWork(*ctrl, addresses, codes);
    // The phases take n modulo the list sizes, so an empty list must stop here; checking one list
    // covers both.
    if (addresses.empty()) return 3;
    // Dumping the codes replaces the soak run.
    if (!dumpCodes.empty()) {
        std::ofstream out(dumpCodes);
        for (const std::string& code : codes) out << code << "\n";
        return 0;
    }
    // Measured with the dictionary open and both lists built, so later growth comes from the calls
    // and not from preparing them.
    std::printf("work: %zu addresses, %zu codes; rss at start %ld kB\n", addresses.size(),
                codes.size(), ResidentKilobytes());

    // Both phases use the same control, so whatever it retains from the resolutions still counts
    // during the lookups.
    for (const Phase& phase : {Phase{"resolutions", resolutions}, Phase{"lookups", lookups}}) {
        const bool resolving = phase.name[0] == 'r';
        const auto start = std::chrono::steady_clock::now();
        long resolved = 0;
        for (long n = 0; n < phase.count; ++n) {
            // Destroyed at the end of each pass, so results do not pile up in the memory figures.
            InvokeResult r;
            if (resolving) {
                Invoke(*ctrl, 1, InvokeKind::propertyPut, {addresses[n % addresses.size()]});
                // A resolution leaves its answer in the control, while a lookup returns it in r,
                // where a text starting with "ERROR:" counts as unanswered.
                resolved += !ctrl->m_szPostCode.empty();
            } else {
                r = Invoke(*ctrl, 8, InvokeKind::method, {codes[n % codes.size()]});
                resolved += r.value.str.rfind("ERROR:", 0) != 0;
            }
            // Reports about ten times per phase: 10,000,000 calls print every 1,000,000. Below ten
            // calls the step would be 0, so 1 is used to avoid a division by zero.
            if ((n + 1) % (phase.count / 10 > 0 ? phase.count / 10 : 1) == 0) {
                std::printf("%s %ld: rss %ld kB\n", phase.name, n + 1, ResidentKilobytes());
                // Flushed so that progress shows at once even when the output goes to a file or
                // pipe.
                std::fflush(stdout);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %ld in %.2f s (%.0f/s), %ld answered\n", phase.name, phase.count, seconds,
                    phase.count / seconds, resolved);
    }
    std::printf("rss at end %ld kB\n", ResidentKilobytes());
    return 0;
}
