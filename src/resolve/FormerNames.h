// The former municipality names that a dictionary keeps (those of the mergers and renames in the
// change list it was built with that no current municipality of the prefecture still uses), each
// with its successors, and the section of the index file that stores them.
//
// Stored form, a section after the index proper (dictionary/IndexSections.h), integers
// little-endian:
//   head      tag "TVFN", version 1, the index's fingerprint, body length, FNV-1a of the body
//   body      16-bit count of names, then each name:
//               8-bit    its prefecture entry (0..46)
//               8-bit    byte length n of its name (1..255), then the n bytes (code page 932) as
//                        the change list writes it, with its district: 「幡豆郡一色町」
//               8-bit    count of successors (1..255), then each successor:
//                          8-bit   count of its municipality entries (1..255), then each entry
//                                  as 16 bits: one entry, or the wards of a designated city
// A section that breaks any of this, belongs to another index or runs past the stored bytes is
// no section: the dictionary then knows no former names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/Records.h"

class CDictionaryImage;

struct CFormerName {
    int nPrefecture = -1;
    std::string strName;
    // Each successor as its municipality entries: one, or the wards of a designated city.
    std::vector<std::vector<int>> aSuccessors;
};

// 「一色町」 of 「幡豆郡一色町」: the town or village after the district, "" for a name that is
// none (「蒲郡市」, 「郡山市」).
std::string_view TownWithoutDistrict(std::string_view name);

// The section's bytes, head included, for `names` (which must fit the stored form's limits).
std::string EncodeFormerNames(const CHeader& header, const std::vector<CFormerName>& names);
// Reads a whole section (head and body). False, leaving `names` unchanged, unless it is sound and
// made for `header`.
bool DecodeFormerNames(std::string_view section, const CHeader& header,
                       std::vector<CFormerName>& names);

// The former names of one dictionary image, read from its index file once and shared by every
// control on it; empty when the index stores none or a damaged section.
class CImageFormerNames {
public:
    explicit CImageFormerNames(const CDictionaryImage& image);
    const std::vector<CFormerName>& Names() const { return m_aNames; }
    // Names()[k] without its district (「一色町」 of 「幡豆郡一色町」), "" where it has none to
    // leave out: worked out once, since every address that no current name begins asks.
    const std::vector<std::string>& WithoutDistrict() const { return m_aWithoutDistrict; }
    // Could form f (0 in full, 1 without its district) of name k begin a text whose first unit
    // has `code`? False only when surely not: a quick refusal before the tolerant comparison,
    // for texts that do not begin with 「大字」.
    bool MayBegin(std::size_t k, int f, int code) const {
        const CFirstUnit& unit = m_aFirstUnits[k * 2 + static_cast<std::size_t>(f)];
        return unit.bVariable || unit.nCode == code;
    }

private:
    struct CFirstUnit {
        int nCode = 0;
        bool bVariable = false;  // it may stand for another unit (text/AddressCompare.h)
    };
    std::vector<CFormerName> m_aNames;
    std::vector<std::string> m_aWithoutDistrict;
    std::vector<CFirstUnit> m_aFirstUnits;  // two for each name
};

// The limits of the stored form.
constexpr std::size_t kMaxFormerNames = 65535;
constexpr std::size_t kMaxFormerNameBytes = 255;
constexpr std::size_t kMaxFormerSuccessors = 255;
constexpr std::size_t kMaxSuccessorEntries = 255;
