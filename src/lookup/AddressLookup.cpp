/*
 * Passes each request, with the caller's store, to the functions that do the searching, adding
 * only the joining of kana parts and a range check on prefix entries.
 */
#include "lookup/AddressLookup.h"

#include "lookup/CodeSearch.h"
#include "lookup/ImagePrefixTable.h"
#include "lookup/Readings.h"

std::string CAddressLookup::GetAddress(CDictionaryStore& store,
                                       const std::string& szPostCode) const {
    return AddressOfCode(store, szPostCode);
}

std::string CAddressLookup::GetAddressKana(CDictionaryStore& store,
                                           const std::string& szPostCode) const {
    const std::vector<CAddressParts> all = AddressPartsOfCode(store, szPostCode);
    if (all.empty()) return {};
    // The parts come in GetAddress's order, so the first one gives the reading of the address it
    // returns. Parts without a reading add nothing to the result.
    const CAddressParts& first = all.front();
    return first.m_strPrefectureKana + first.m_strMunicipalityKana + first.m_strTownKana;
}

std::string CAddressLookup::ResolvedAddressKana(CDictionaryStore& store,
                                                const std::string& szAddress1,
                                                const std::string& code,
                                                std::string_view town) const {
    return ReadingOfResolvedAddress(store, szAddress1, code, town);
}

std::string CAddressLookup::PrefixTable(const CDictionaryStore& store, int n) const {
    // The range is tested before PrefixTableOf is called, so an n such as -1 or 1000 gives ""
    // without needing the table.
    return n >= 0 && n < kPrefixEntryCount ? std::string(PrefixTableOf(store).Entry(n))
                                           : std::string();
}

bool CAddressLookup::PrefixTableWasStored(const CDictionaryStore& store) const {
    return PrefixTableOf(store).IsStored();
}
