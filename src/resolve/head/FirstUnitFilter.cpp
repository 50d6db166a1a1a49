/*
 * Works out once, from a text's first unit, what the inline MayBegin needs to refuse names
 * cheaply; variant folds are settled there, and only numerals and interchangeable kana reach
 * MayAgree.
 */
#include "resolve/head/FirstUnitFilter.h"

#include "text/AddressCompare.h"
#include "text/NumeralUnits.h"
#include "text/VariantFolds.h"
#include "text/Words.h"

namespace {

using word::kOaza;

// Numerals and the interchangeable kana and particles (text/AddressCompare.h): any two of them
// may agree.
bool HasClassVariants(std::string_view unit) {
    return (unit.size() == 2 && HasNameUnitPeers(UnitCodeAt(unit, 0))) || IsNumeralUnit(unit);
}

}  // namespace

bool HasVariants(std::string_view unit) {
    return HasClassVariants(unit) || TakesPartInFold(UnitCodeAt(unit, 0));
}

CFirstUnitFilter::CFirstUnitFilter(std::string_view text)
    : m_nTextCode(UnitCodeAt(text, 0)),
      m_bOff(text.starts_with(kOaza) || text.size() < 2),
      m_bTextVariable(HasClassVariants(UnitAt(text, 0))),
      m_bTextFolds(TakesPartInFold(m_nTextCode)),
      m_nTextFolded(m_bTextFolds ? FoldedUnitCode(m_nTextCode) : m_nTextCode) {}

bool CFirstUnitFilter::MayAgree(std::string_view name) const {
    // The text's own unit is already known to vary, so a kana against a numeral passes too and is
    // left to MatchAddressName.
    return HasClassVariants(name.substr(0, 2));
}
