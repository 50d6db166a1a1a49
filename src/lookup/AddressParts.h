// Every address that holds a postal code, split into its parts with their readings: the area
// records in GetAddress's order, or for an office's code its offices.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dictionary/DictionaryStore.h"

// What holds a postal code: an area (KEN_ALL), a large office, or a PO box (JIGYOSYO).
enum class EAddressKind { area, office, poBox };

// "area", "office" or "po-box".
const char* AddressKindName(EAddressKind kind);

// One record's address in its parts, as the dictionary spells them (code page 932).
struct CAddressParts {
    std::string m_strPrefecture;
    std::string m_strMunicipality;
    std::string m_strTown;
    std::string m_strNote;  // without its brackets; "" when the record has none
    // The readings in full-width katakana; "" where the dictionary keeps none (one built from
    // KEN_ALL alone) and for a town without a place name (the municipality's catch-all).
    std::string m_strPrefectureKana;
    std::string m_strMunicipalityKana;
    std::string m_strTownKana;
    EAddressKind m_kind = EAddressKind::area;
    // A large office or PO box: the rest of its address as Japan Post writes it (for a PO box
    // with the box in brackets), its name and the name's reading.
    std::string m_strRest;
    std::string m_strOffice;
    std::string m_strOfficeKana;

    bool operator==(const CAddressParts&) const = default;
};

// At most this many addresses are gathered for one code (the national file's most is 66).
constexpr std::size_t kMaxAddressParts = 200;

// Every distinct address that holds a typed code, in GetAddress's order (its answer is the first),
// at most kMaxAddressParts, with their readings; for an office's code its offices. Empty where
// GetAddress answers "ERROR:". Raises CFileException when the data file cannot be read.
std::vector<CAddressParts> AddressPartsOfCode(CDictionaryStore& store,
                                              const std::string& szPostCode);
