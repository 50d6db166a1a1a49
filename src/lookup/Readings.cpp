/*
 * Builds the kana of an address from the outside in: prefecture, then municipality, then town. The
 * names at the start of szAddress1 select the prefecture and the municipality's run, and the code
 * with the town name selects one record of that run. Each step that finds nothing ends the reading
 * there, so a partial reading is a normal result.
 */
#include "lookup/Readings.h"

#include "dictionary/ReadingSection.h"
#include "lookup/IndexNames.h"
#include "lookup/LookupTables.h"
#include "lookup/TypedPostCode.h"
#include "text/AddressCompare.h"
#include "text/Normalize.h"

namespace {

// The record of run j (its `count` records loaded) with `wanted`'s code whose town is `town`,
// else the first with the code; -1 when none has it.
int ChosenRecord(const CDictionaryStore& store, int count, const std::string& wanted,
                 std::string_view town) {
    int chosen = -1;
    for (int k = 0; k < count; ++k) {
        const CDetail& detail = store.m_details[k];
        if (detail.m_strCode != wanted) continue;
        // The sizes are compared first, so the name match runs only for towns of equal byte
        // length; an empty `town` names no record.
        const bool named = !town.empty() && detail.m_strTown.size() == town.size() &&
                           MatchAddressName(town, detail.m_strTown) != 0;
        // The first record with the code is held as a fallback and gives way only to a named one.
        // If records 3, 5 and 8 have the code and 8 has the town, chosen goes from -1 to 3, then
        // to 8.
        if (chosen < 0 || named) chosen = k;
        if (named) break;
    }
    return chosen;
}

}  // namespace

std::string ServedReading(const std::string& stored) { return FullWidthReading(stored); }

std::string ReadingOfResolvedAddress(CDictionaryStore& store, const std::string& szAddress1,
                                     const std::string& code, std::string_view town) {
    const CReadingTable* readings = ReadingTableOf(store);
    if (!readings || szAddress1.empty()) return {};
    const CHeader& header = store.Header();
    const int i = FindPrefecture(header, szAddress1);
    if (i < 0) return {};
    const std::size_t length = header.m_aIndex1[i].m_strName.size();
    // The prefecture's length in the index is what is cut off, leaving the text where the
    // municipality should begin.
    const std::string_view rest = std::string_view(szAddress1).substr(length);
    const int j = rest.empty() ? -1 : FindMunicipalityAtStart(header, i, rest);
    if (j < 0) return ServedReading(readings->Prefecture(i));
    const CRunReadings& run = readings->Run(j);
    std::string kana =
        ServedReading(readings->Prefecture(i)) + ServedReading(run.m_strMunicipality);
    const std::string wanted = WithoutFirstHyphen(code);
    // LoadDetails fills store.m_details, which ChosenRecord reads, so it must come first. A code
    // that is not seven bytes loads nothing, and the count of 0 leaves the town out.
    const int count = wanted.size() == 7 ? store.LoadDetails(j) : 0;
    const int towns = static_cast<int>(run.m_aTowns.size());
    // The smaller count keeps the chosen index within both the loaded records and m_aTowns.
    const int chosen = ChosenRecord(store, count < towns ? count : towns, wanted, town);
    if (chosen >= 0) kana += ServedReading(run.m_aTowns[chosen]);
    return kana;
}
