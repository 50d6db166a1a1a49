#include "resolve/FirstUnitFilter.h"

#include "text/NumeralUnits.h"
#include "text/VariantFolds.h"
#include "text/Words.h"

namespace {

using word::kOaza;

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

// Numerals and the interchangeable kana and particles: any two of them may agree.
bool HasClassVariants(std::string_view unit) {
    for (std::string_view ch : kInterchangeable) {
        if (unit == ch) return true;
    }
    return IsNumeralUnit(unit);
}

}  // namespace

bool HasVariants(std::string_view unit) {
    return HasClassVariants(unit) || TakesPartInFold(UnitCodeAt(unit, 0));
}

// Later initialisers read m_nTextCode and m_bTextFolds, so the class must declare those two before
// the members computed from them.
CFirstUnitFilter::CFirstUnitFilter(std::string_view text)
    : m_nTextCode(UnitCodeAt(text, 0)),
      m_bOff(text.starts_with(kOaza) || text.size() < 2),
      m_bTextVariable(HasClassVariants(UnitAt(text, 0))),
      m_bTextFolds(TakesPartInFold(m_nTextCode)),
      m_nTextFolded(m_bTextFolds ? FoldedUnitCode(m_nTextCode) : m_nTextCode) {}

bool CFirstUnitFilter::MayAgree(std::string_view name) const {
    return HasClassVariants(name.substr(0, 2));
}
