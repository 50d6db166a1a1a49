// The lookups of the control: postal code to address (GetAddress, with its parts and readings) and
// the step-by-step address chooser (AddressChoice). Each reads the dictionary through the store it
// is given; the tables derived from the store's image are kept by the store
// (lookup/LookupTables.h), so the lookups themselves keep nothing between calls. The jobs live
// beside this file: the code search (CodeSearch.h), an address in its parts (AddressParts.h), the
// offices (Offices.h), the readings (Readings.h) and the chooser (AddressChoice.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "dictionary/PrefixTable.h"
#include "lookup/AddressChoice.h"
#include "lookup/AddressParts.h"
#include "lookup/LookupTables.h"
#include "lookup/Offices.h"

class CAddressLookup {
public:
    // The address of a 7-digit postal code (typed as people do, lookup/TypedPostCode.h; then one
    // "-" anywhere is removed): prefecture,
    // municipality and town of the first record with the code, and its note in "（" "）"; for a
    // large office's or PO box's code (no area record holds it) prefecture, municipality, town and
    // the rest of its address as Japan Post writes it; else a message beginning "ERROR:". Raises
    // CFileException when the data file cannot be read.
    std::string GetAddress(CDictionaryStore& store, const std::string& szPostCode) const;

    // Every distinct address that holds the code, in GetAddress's order (its answer is the first),
    // split into its parts with their readings; for an office's code its offices. Empty where
    // GetAddress answers "ERROR:". Raises CFileException like GetAddress.
    std::vector<CAddressParts> FindAddressParts(CDictionaryStore& store,
                                                const std::string& szPostCode) const {
        return AddressPartsOfCode(store, szPostCode);
    }

    // The reading of GetAddress's answer in full-width katakana: prefecture, municipality and town
    // (an office's town when an area record of its municipality names the same town); "" when
    // GetAddress answers "ERROR:" or the dictionary keeps no readings.
    std::string GetAddressKana(CDictionaryStore& store, const std::string& szPostCode) const;

    // The reading of a resolved address (lookup/Readings.h).
    std::string ResolvedAddressKana(CDictionaryStore& store, const std::string& szAddress1,
                                    const std::string& code, std::string_view town) const;

    // The candidates one level below a partial address, joined by ",": the prefecture list for "",
    // a prefecture's municipalities in index order, a municipality's distinct town names in order
    // of first occurrence; "" when there are none. Raises CFileException like GetAddress.
    std::string AddressChoice(CDictionaryStore& store, const std::string& szAddress) const {
        return ChoicesBelow(store, szAddress);
    }

    // Entry n of the prefix table for the store's loaded index; "" for n outside 0..999.
    std::string PrefixTable(const CDictionaryStore& store, int n) const;
    // Whether the store's prefix table comes from the index file (true) or from reading the data
    // file (false, also when a damaged stored block made it fall back).
    bool PrefixTableWasStored(const CDictionaryStore& store) const;
};
