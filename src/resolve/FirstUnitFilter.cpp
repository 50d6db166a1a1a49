#include "resolve/FirstUnitFilter.h"

#include "text/NumeralUnits.h"
#include "text/VariantFolds.h"

namespace {

constexpr std::string_view kOaza = "\x91\xE5\x8E\x9A";  // 大字

// The characters that stand for one another in names, besides numerals.
constexpr std::string_view kInterchangeable[] = {
    "\x83\x96",  // ヶ
    "\x83\x50",  // ケ
    "\x83\x95",  // ヵ
    "\x83\x4A",  // カ
    "\x82\xAA",  // が
    "\x82\xCC",  // の
    "\x83\x6D",  // ノ
};

}  // namespace

bool HasVariants(std::string_view unit) {
    for (std::string_view ch : kInterchangeable) {
        if (unit == ch) return true;
    }
    return IsNumeralUnit(unit) || TakesPartInFold(UnitCodeAt(unit, 0));
}

CFirstUnitFilter::CFirstUnitFilter(std::string_view text)
    : m_textUnit(UnitAt(text, 0)),
      m_bOff(text.starts_with(kOaza) || m_textUnit.size() != 2),
      m_bTextVariable(HasVariants(m_textUnit)) {}

bool CFirstUnitFilter::MayBegin(std::string_view name) const {
    if (name.empty()) return false;
    const std::string_view unit = UnitAt(name, 0);
    if (m_bOff || unit.size() != 2 || unit == m_textUnit) return true;
    return m_bTextVariable && HasVariants(unit);
}
