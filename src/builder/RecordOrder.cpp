#include "builder/RecordOrder.h"

#include <cstddef>
#include <functional>
#include <queue>
#include <string>

namespace {

// The named towns of one municipality in file order, except that a town whose name begins with
// another town's name comes before it: the walk takes the first town name that begins the address,
// so 「平岡」 in front would take every address of 「平岡三条」. A stable topological order: of the
// records whose longer-named towns are all placed, the earliest in the file goes next.
std::vector<std::size_t> OrderNamedTowns(const std::vector<const CTownRecord*>& towns,
                                         long& movedAhead) {
    const std::size_t n = towns.size();
    std::vector<std::vector<std::size_t>> shorterOf(n);  // i -> the towns whose names begin i's
    std::vector<int> longerCount(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& longer = towns[i]->m_detail.m_strTown;
        bool behindShorter = false;
        for (std::size_t k = 0; k < n; ++k) {
            const std::string& shorter = towns[k]->m_detail.m_strTown;
            if (shorter.size() < longer.size() && longer.starts_with(shorter)) {
                shorterOf[i].push_back(k);
                ++longerCount[k];
                behindShorter = behindShorter || k < i;
            }
        }
        if (behindShorter) ++movedAhead;
    }
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    for (std::size_t i = 0; i < n; ++i) {
        if (longerCount[i] == 0) ready.push(i);
    }
    std::vector<std::size_t> order;
    order.reserve(n);
    while (!ready.empty()) {
        const std::size_t i = ready.top();
        ready.pop();
        order.push_back(i);
        for (std::size_t k : shorterOf[i]) {
            if (--longerCount[k] == 0) ready.push(k);
        }
    }
    return order;  // complete: "is a proper prefix of" has no cycles
}

}  // namespace

std::vector<const CTownRecord*> OrderMunicipalityRecords(const CMunicipality& municipality,
                                                         long& movedAhead) {
    std::vector<const CTownRecord*> run;
    run.reserve(municipality.m_records.size());
    for (RecordRank rank : {kRankCatchAll, kRankOtherEmpty}) {
        for (const CTownRecord& r : municipality.m_records) {
            if (r.m_rank == rank) run.push_back(&r);
        }
    }
    std::vector<const CTownRecord*> towns;
    for (const CTownRecord& r : municipality.m_records) {
        if (r.m_rank == kRankNamed) towns.push_back(&r);
    }
    for (std::size_t i : OrderNamedTowns(towns, movedAhead)) run.push_back(towns[i]);
    return run;
}
