// The large offices and PO boxes of the store's dictionary (JIGYOSYO) as the lookups serve them.
#pragma once

#include <string>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "lookup/LookupTables.h"

struct COffice;

// One large office or PO box with its prefecture and municipality names.
struct COfficeAddress {
    std::string m_strPrefecture;
    std::string m_strMunicipality;
    const COffice* m_pOffice;  // the image's record
};

// The offices with a code (one "-" removed first), in the file's order; none for an area code.
std::vector<COfficeAddress> FindOffices(const CDictionaryStore& store,
                                        const std::string& szPostCode);

// GetAddress's answer for the first office with `code` (seven bytes): prefecture, municipality,
// town and the rest of its address; "" when no office holds it.
std::string OfficeAddress(const CDictionaryStore& store, const std::string& code);

// The office's name read as full-width katakana (the file writes it half-width).
std::string OfficeReading(const COffice& office);
