// The two lookups of the control: postal code to address (GetAddress) and the step-by-step address
// chooser (AddressChoice). Both read the dictionary through the store they are given and keep
// nothing between calls but where to find the tables derived once for that store's image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "dictionary/PrefixTable.h"

class CCodeIndex;
class COfficeTable;
class CReadingTable;
class CRunCodes;
struct COffice;
class CImagePrefixTable;

// The 47 prefecture names AddressChoice offers for an empty address, joined by ",".
extern const std::string_view kPrefectureList;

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

// One large office or PO box with its prefecture and municipality names.
struct COfficeAddress {
    std::string m_strPrefecture;
    std::string m_strMunicipality;
    const COffice* m_pOffice;  // the image's record
};

// The offices of the store's dictionary, or null when it holds none (or none is open). Raises
// CFileException when the dictionary names office records that are damaged.
const COfficeTable* OfficeTableOf(const CDictionaryStore& store);
// The offices with a code (one "-" removed first), in the file's order; none for an area code.
std::vector<COfficeAddress> FindOffices(const CDictionaryStore& store,
                                        const std::string& szPostCode);

// The office's name read as full-width katakana (the file writes it half-width).
std::string OfficeReading(const COffice& office);

class CAddressLookup {
public:
    // The address of a 7-digit postal code (typed as people do, lookup/TypedPostCode.h; then one
    // "-" anywhere is removed): prefecture,
    // municipality and town of the first record with the code, and its note in "（" "）"; for a
    // large office's or PO box's code (no area record holds it) prefecture, municipality, town and
    // the rest of its address as Japan Post writes it; else a message beginning "ERROR:". Raises
    // CFileException when the data file cannot be read.
    std::string GetAddress(CDictionaryStore& store, const std::string& szPostCode);

    // Every distinct address that holds the code, in GetAddress's order (its answer is the first),
    // split into its parts with their readings; for an office's code its offices. Empty where
    // GetAddress answers "ERROR:". Raises CFileException like GetAddress.
    std::vector<CAddressParts> FindAddressParts(CDictionaryStore& store,
                                                const std::string& szPostCode);

    // The reading of GetAddress's answer in full-width katakana: prefecture, municipality and town
    // (an office's town when an area record of its municipality names the same town); "" when
    // GetAddress answers "ERROR:" or the dictionary keeps no readings.
    std::string GetAddressKana(CDictionaryStore& store, const std::string& szPostCode);

    // The reading of a resolved address: of the prefecture and municipality that szAddress1
    // begins with (as the index spells them), and, when `code` names records of that
    // municipality, of the town of the one whose name is `town` (compared as addresses are; the
    // first with the code when none is). "" when nothing is read or the dictionary keeps no
    // readings.
    std::string ResolvedAddressKana(CDictionaryStore& store, const std::string& szAddress1,
                                    const std::string& code, std::string_view town);

    // The candidates one level below a partial address, joined by ",": the prefecture list for "",
    // a prefecture's municipalities in index order, a municipality's distinct town names in order
    // of first occurrence; "" when there are none. Raises CFileException like GetAddress.
    std::string AddressChoice(CDictionaryStore& store, const std::string& szAddress);

    // Entry n of the prefix table for the store's loaded index; "" for n outside 0..999.
    std::string PrefixTable(CDictionaryStore& store, int n);
    // Whether the table in use came from the index file (true) or from reading the data file.
    bool PrefixTableWasStored() const;

private:
    const CImagePrefixTable& PrefixTableFor(CDictionaryStore& store);

    // The image's code index; null with no image.
    const CCodeIndex* CodeIndexFor(CDictionaryStore& store);
    // The image's readings, null when it keeps none; its runs' records by code.
    const CReadingTable* ReadingsFor(const CDictionaryStore& store);
    const CRunCodes& RunCodesFor(const CDictionaryStore& store);

    // A table derived from the store's image, kept until the store opens another index (asking
    // the image takes its lock; the lookups ask once per index).
    template <class T>
    struct CDerivedFor {
        const T* pTable = nullptr;
        const CDictionaryStore* pStore = nullptr;
        std::uint32_t dwGeneration = 0;
        bool IsFor(const CDictionaryStore& store) const {
            return pStore == &store && dwGeneration == store.m_dwIndexGeneration;
        }
        void Take(const CDictionaryStore& store, const T* table) {
            pTable = table;
            pStore = &store;
            dwGeneration = store.m_dwIndexGeneration;
        }
    };
    CDerivedFor<CReadingTable> m_readings;
    CDerivedFor<CRunCodes> m_runCodes;

    const CCodeIndex* m_pCodeIndex = nullptr;
    const CDictionaryStore* m_pCodeIndexStore = nullptr;
    std::uint32_t m_dwCodeIndexGeneration = 0;

    // The image's table, or nullptr until asked for since the store's last Initialize.
    const CImagePrefixTable* m_pPrefixTable = nullptr;
    const CDictionaryStore* m_pPrefixTableStore = nullptr;  // whose index the table follows
    std::uint32_t m_dwPrefixTableGeneration = 0;
};
