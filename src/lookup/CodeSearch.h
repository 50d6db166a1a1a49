// The search behind GetAddress and FindAddressParts: the records that hold a postal code, found
// through the municipalities that its prefix-table entry lists, in the entry's order (which is
// index order), and within each in file order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dictionary/DictionaryStore.h"
#include "dictionary/PrefixTable.h"
#include "lookup/ImagePrefixTable.h"
#include "lookup/IndexNames.h"
#include "lookup/RunCodes.h"

// GetAddress's answer for a typed code (CAddressLookup::GetAddress): through the code index for a
// code of seven digits, else by the search below; then the offices. Raises CFileException when the
// data file cannot be read.
std::string AddressOfCode(CDictionaryStore& store, const std::string& szPostCode);

// Where a record stands: its prefecture, its municipality entry and its place in the run.
struct CRecordPlace {
    int nPrefecture;
    int nMunicipality;
    int nRecord;
};

// Visits the records holding `code` in the municipality a prefix-table name lists, in file order,
// while visit(prefecture, municipality, record, place) answers true. False when a visit said stop.
template <typename Visit>
bool VisitListedName(CDictionaryStore& store, const CImagePrefixTable& table, std::string_view name,
                     const std::string& code, Visit&& visit) {
    const CHeader& header = store.Header();
    int i = -1, j = -1;
    if (!FindListedMunicipality(header, name, i, j)) return true;
    if (!table.MayHold(j, code)) return true;  // reading the run would find nothing
    const int count = store.LoadDetails(j);
    for (int k = 0; k < count; ++k) {
        const CDetail& detail = store.m_details[k];
        if (detail.m_strCode != code) continue;
        if (!visit(header.m_aIndex1[i].m_strName, header.m_aIndex2[j].m_strName, detail,
                   CRecordPlace{i, j, k}))
            return false;
    }
    return true;
}

// Visits the records holding a 7-byte code through every name its prefix-table entry lists.
template <typename Visit>
void VisitCodeRecords(CDictionaryStore& store, const CImagePrefixTable& table,
                      const std::string& code, Visit&& visit) {
    const int n = PrefixEntryNumber(code);
    if (n < 0) return;
    ForEachListedName(table.Entry(n), [&](std::string_view name) {
        return VisitListedName(store, table, name, code, visit);
    });
}

// The same for a code of seven digits through the municipalities that the prefix table says hold
// it (the entry's names are those municipalities in index order, so the order is the same), with
// no name to look up.
template <typename Visit>
void VisitHolderRecords(CDictionaryStore& store, const CImagePrefixTable& table,
                        const CRunCodes& runCodes, const std::string& code, std::int32_t number,
                        Visit&& visit) {
    const CHeader& header = store.Header();
    const std::span<const std::uint64_t> keys = table.HolderKeys(PrefixEntryNumber(code));
    auto it = std::lower_bound(keys.begin(), keys.end(), HolderKey(number, 0));
    for (; it != keys.end() && *it < HolderKey(number + 1, 0); ++it) {
        const int j = static_cast<int>(*it - HolderKey(number, 0));
        const int i = header.PrefectureOf(j);
        if (i < 0) continue;
        const std::span<const std::uint64_t> found = runCodes.Find(j, number);
        if (found.empty()) continue;
        store.LoadDetails(j);
        for (const std::uint64_t key : found) {
            const int k = CRunCodes::RecordOf(key);
            if (!visit(header.m_aIndex1[i].m_strName, header.m_aIndex2[j].m_strName,
                       store.m_details[k], CRecordPlace{i, j, k}))
                return;
        }
    }
}
