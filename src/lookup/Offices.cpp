/*
 * Answers lookups of large offices by code, joining each office record to the prefecture and
 * municipality names in the store's header. Both searches go through OfficeTableOf and give an
 * empty result when it returns null. FindOffices normalises what was typed, while OfficeAddress
 * searches for its code exactly as given.
 */
#include "lookup/Offices.h"

#include "dictionary/OfficeSection.h"
#include "lookup/TypedPostCode.h"
#include "text/Normalize.h"

std::vector<COfficeAddress> FindOffices(const CDictionaryStore& store,
                                        const std::string& szPostCode) {
    std::vector<COfficeAddress> found;
    const COfficeTable* table = OfficeTableOf(store);
    if (!table) return found;
    const CHeader& header = store.Header();
    for (const COffice* office : table->Find(WithoutFirstHyphen(szPostCode))) {
        const int i = header.PrefectureOf(office->m_wMunicipality);
        // A negative prefecture index would reach outside m_aIndex1, so such an office is left out
        // and the remaining ones are still listed.
        if (i < 0) continue;
        found.push_back({header.m_aIndex1[i].m_strName,
                         header.m_aIndex2[office->m_wMunicipality].m_strName, office});
    }
    return found;
}

std::string OfficeAddress(const CDictionaryStore& store, const std::string& code) {
    const COfficeTable* table = OfficeTableOf(store);
    if (!table) return {};
    const std::vector<const COffice*> offices = table->Find(code);
    if (offices.empty()) return {};
    const COffice& office = *offices.front();
    const CHeader& header = store.Header();
    const int i = header.PrefectureOf(office.m_wMunicipality);
    // Only the front office is considered: when its municipality belongs to no prefecture the
    // answer is empty, even if other offices share the code.
    if (i < 0) return {};
    return header.m_aIndex1[i].m_strName + header.m_aIndex2[office.m_wMunicipality].m_strName +
           office.m_strTown + office.m_strRest;
}

std::string OfficeReading(const COffice& office) { return FullWidthReading(office.m_strKana); }
