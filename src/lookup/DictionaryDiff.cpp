/*
 * Lists the addresses of every code in a dictionary and compares two such lists. CodeAddresses
 * gathers area records and then offices into one map, so a code held by both has its area
 * addresses first. DiffCodeAddresses walks two of these maps in step and relies on their ascending
 * key order.
 */
#include "lookup/DictionaryDiff.h"

#include <algorithm>

#include "dictionary/OfficeSection.h"
#include "lookup/Offices.h"
#include "lookup/RecordAddress.h"

namespace {

// Keeps the order of first appearance, which matters because DiffCodeAddresses compares the lists
// element by element.
void AddOnce(std::vector<std::string>& addresses, std::string address) {
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
        addresses.push_back(std::move(address));
    }
}

}  // namespace

std::map<std::string, std::vector<std::string>> CodeAddresses(const CDictionaryStore& store) {
    std::map<std::string, std::vector<std::string>> addresses;
    const CDictionaryImage* image = store.Image();
    if (!image) return addresses;
    const CHeader& header = image->Header();
    for (int i = 0; i < kPrefectureCount; ++i) {
        const auto [first, end] = header.MunicipalitiesOf(i);
        for (int j = first; j < end; ++j) {
            const std::string& prefecture = header.m_aIndex1[i].m_strName;
            const std::string& municipality = header.m_aIndex2[j].m_strName;
            for (const CDetail& detail : image->Run(j)) {
                AddOnce(addresses[detail.m_strCode],
                        ComposeAddress(prefecture, municipality, detail));
            }
        }
    }
    if (const COfficeTable* offices = OfficeTableOf(store)) {
        const std::string* previous = nullptr;  // All() lists the offices of a code together
        for (const COffice* office : offices->All()) {
            // FindOffices is asked by code and its results are all added, so one call per code is
            // enough and the code's remaining entries are skipped.
            if (previous && *previous == office->m_strCode) continue;
            previous = &office->m_strCode;
            for (const COfficeAddress& found : FindOffices(store, office->m_strCode)) {
                AddOnce(addresses[office->m_strCode],
                        found.m_strPrefecture + found.m_strMunicipality +
                            found.m_pOffice->m_strTown + found.m_pOffice->m_strRest);
            }
        }
    }
    return addresses;
}

std::vector<CCodeChange> DiffCodeAddresses(
    const std::map<std::string, std::vector<std::string>>& before,
    const std::map<std::string, std::vector<std::string>>& after) {
    std::vector<CCodeChange> changes;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // The smaller key is missing from the other map. With codes A, B before and B, C after, A
        // is removed, B is compared, and C is added once `b` has reached its end. The end tests
        // come first so that no end iterator is read.
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            changes.push_back({CCodeChange::removed, b->first, b->second, {}});
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            changes.push_back({CCodeChange::added, a->first, {}, a->second});
            ++a;
        } else {
            // The same addresses in another order also count as a change.
            if (b->second != a->second) {
                changes.push_back({CCodeChange::changed, a->first, b->second, a->second});
            }
            ++a;
            ++b;
        }
    }
    return changes;
}
