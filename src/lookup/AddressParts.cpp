/*
 * Turns a typed postal code into the distinct addresses that hold it, each split into parts with
 * readings. Area records are searched first, and the offices are asked only when no area record
 * matched, so one result never mixes the two. Both paths fill the spelled names from the index and
 * the readings from a separate table that may be absent, matched by prefecture, municipality and
 * record position. AddPlaceReadings is the step they share, and it hands back the run's readings
 * so that each path can add the town's.
 */
#include "lookup/AddressParts.h"

#include <algorithm>
#include <span>

#include "dictionary/OfficeSection.h"
#include "dictionary/ReadingSection.h"
#include "lookup/CodeSearch.h"
#include "lookup/LookupTables.h"
#include "lookup/Offices.h"
#include "lookup/Readings.h"
#include "lookup/TypedPostCode.h"

namespace {

CAddressParts AreaParts(const std::string& prefecture, const std::string& municipality,
                        const CDetail& detail) {
    CAddressParts parts;
    parts.m_strPrefecture = prefecture;
    parts.m_strMunicipality = municipality;
    parts.m_strTown = detail.m_strTown;
    parts.m_strNote = detail.m_strNote;
    return parts;
}

// Whether two records spell one address (of two readings of it, the first is served).
bool SameAddress(const CAddressParts& a, const CAddressParts& b) {
    // Only the spelled parts are compared. The defaulted operator== would not do here, because a
    // kept record already has its readings while the candidate's are still empty.
    return a.m_strTown == b.m_strTown && a.m_strNote == b.m_strNote &&
           a.m_strMunicipality == b.m_strMunicipality && a.m_strPrefecture == b.m_strPrefecture;
}

// The prefecture's and municipality's readings into `parts`; the run's readings, or null.
const CRunReadings* AddPlaceReadings(const CReadingTable* table, int i, int j,
                                     CAddressParts& parts) {
    if (!table) return nullptr;
    const CRunReadings& run = table->Run(j);
    parts.m_strPrefectureKana = ServedReading(table->Prefecture(i));
    parts.m_strMunicipalityKana = ServedReading(run.m_strMunicipality);
    return &run;
}

// The readings of the record at `place` into `parts`.
void AddAreaReadings(const CReadingTable* table, const CRecordPlace& place, CAddressParts& parts) {
    const CRunReadings* run =
        AddPlaceReadings(table, place.nPrefecture, place.nMunicipality, parts);
    // A run may have fewer town readings than records, so the position is checked and a record
    // past the end keeps an empty town reading.
    if (run && place.nRecord < static_cast<int>(run->m_aTowns.size())) {
        parts.m_strTownKana = ServedReading(run->m_aTowns[place.nRecord]);
    }
}

CAddressParts OfficeParts(const CDictionaryStore& store, const CReadingTable* readings,
                          const COfficeAddress& found) {
    const COffice& office = *found.m_pOffice;
    CAddressParts parts;
    parts.m_strPrefecture = found.m_strPrefecture;
    parts.m_strMunicipality = found.m_strMunicipality;
    parts.m_strTown = office.m_strTown;
    parts.m_kind = office.m_kind == EOfficeKind::poBox ? EAddressKind::poBox : EAddressKind::office;
    parts.m_strRest = office.m_strRest;
    parts.m_strOffice = office.m_strName;
    parts.m_strOfficeKana = OfficeReading(office);
    const int j = office.m_wMunicipality;
    const int i = store.Header().PrefectureOf(j);
    // A municipality entry that belongs to no prefecture gives a negative i. The office is then
    // still returned, with its names and its own reading but no place readings.
    const CRunReadings* run = i < 0 ? nullptr : AddPlaceReadings(readings, i, j, parts);
    if (!run || office.m_strTown.empty()) return parts;
    // The town's reading from the area record of the municipality that names the same town.
    const std::span<const CDetail> records = store.Image()->Run(j);
    // Record k and town reading k belong together, so the walk stops at the shorter of the two
    // lists. The first record with the same town wins; without one the town reading stays empty.
    for (std::size_t k = 0; k < records.size() && k < run->m_aTowns.size(); ++k) {
        if (records[k].m_strTown == office.m_strTown) {
            parts.m_strTownKana = ServedReading(run->m_aTowns[k]);
            break;
        }
    }
    return parts;
}

}  // namespace

const char* AddressKindName(EAddressKind kind) {
    switch (kind) {
        case EAddressKind::office:
            return "office";
        case EAddressKind::poBox:
            return "po-box";
        case EAddressKind::area:
            break;
    }
    return "area";
}

std::vector<CAddressParts> AddressPartsOfCode(CDictionaryStore& store,
                                              const std::string& szPostCode) {
    std::vector<CAddressParts> found;
    const std::string code = WithoutFirstHyphen(szPostCode);
    // The length is tested after the hyphen is removed, so 123-4567 passes as the seven bytes
    // 1234567.
    if (code.size() != 7 || PrefixEntryNumber(code) < 0) return found;
    const CReadingTable* readings = ReadingTableOf(store);
    const auto visit = [&](const std::string& prefecture, const std::string& municipality,
                           const CDetail& detail, const CRecordPlace& place) {
        CAddressParts parts = AreaParts(prefecture, municipality, detail);
        // Duplicates are dropped before the readings are added, so the first record's reading is
        // the one kept. The scan over the earlier results stays short because their number is
        // capped.
        if (std::none_of(found.begin(), found.end(),
                         [&](const auto& seen) { return SameAddress(seen, parts); })) {
            AddAreaReadings(readings, place, parts);
            found.push_back(std::move(parts));
        }
        // False ends the whole search: the visit that adds address 200 returns it, and no further
        // run is loaded.
        return found.size() < kMaxAddressParts;
    };
    // A negative number means the code is not all digits. Holder keys are built from numbers, so
    // such a code takes the search that compares the code's text instead.
    const std::int32_t number = AllDigitCode(code);
    if (number >= 0) {
        VisitHolderRecords(store, PrefixTableOf(store), RunCodesOf(store), code, number, visit);
    } else {
        VisitCodeRecords(store, PrefixTableOf(store), code, visit);
    }
    if (!found.empty()) return found;
    for (const COfficeAddress& office : FindOffices(store, code)) {
        found.push_back(OfficeParts(store, readings, office));
        // Tested after each single addition, so the size cannot step over the limit and equality
        // is enough.
        if (found.size() == kMaxAddressParts) break;
    }
    return found;
}
