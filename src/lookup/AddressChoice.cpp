/*
 * Finds the candidates for the next step of a partial address by matching it from the left: first
 * a prefecture, then a municipality in what follows. Where the address ends decides which list is
 * returned, and only the town list needs records loaded from the store.
 */
#include "lookup/AddressChoice.h"

#include <algorithm>
#include <unordered_set>

#include "lookup/IndexNames.h"
#include "text/Words.h"

const std::string_view kPrefectureList = word::kPrefectures;

namespace {

// Prefecture i's municipality names in index order.
std::string JoinMunicipalities(const CHeader& header, int i) {
    const auto [first, end] = header.MunicipalitiesOf(i);
    std::string list;
    for (int j = first; j < end; ++j) {
        if (j > first) list += ',';
        list += header.m_aIndex2[j].m_strName;
    }
    return list;
}

// The distinct non-empty town names of the first `count` loaded records, in order of first
// occurrence.
std::string JoinDistinctTowns(const CDictionaryStore& store, int count) {
    std::unordered_set<std::string_view> seen;
    std::string list;
    for (int k = 0; k < count; ++k) {
        const std::string& town = store.m_details[k].m_strTown;
        // The set holds views into the loaded records, so these must stay unchanged during the
        // loop.
        if (town.empty() || !seen.insert(town).second) continue;
        if (!list.empty()) list += ',';
        list += town;
    }
    return list;
}

}  // namespace

std::string ChoicesBelow(CDictionaryStore& store, const std::string& szAddress) {
    if (szAddress.empty()) return std::string(kPrefectureList);
    const CHeader& header = store.Header();
    const int i = FindPrefecture(header, szAddress);
    if (i < 0) return {};
    // The min keeps substr from throwing when the address is shorter than the matched prefecture's
    // name; the rest is then empty.
    const std::string_view rest = std::string_view(szAddress).substr(
        std::min(header.m_aIndex1[i].m_strName.size(), szAddress.size()));
    if (rest.empty()) return JoinMunicipalities(header, i);
    const int j = FindMunicipalityAtStart(header, i, rest);
    if (j < 0) return {};
    if (rest.size() > header.m_aIndex2[j].m_strName.size()) return {};  // text after it
    // LoadDetails must run first: its count bounds the walk over store.m_details.
    return JoinDistinctTowns(store, store.LoadDetails(j));
}
