// The former municipality names of a dictionary image (dictionary/FormerNamesSection.h) as the
// resolver reads them: with the forms without their district and a quick test of their first unit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/FormerNamesSection.h"

class CDictionaryImage;

// 「一色町」 of 「幡豆郡一色町」: the town or village after the district, "" for a name that is
// none (「蒲郡市」, 「郡山市」).
std::string_view TownWithoutDistrict(std::string_view name);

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
