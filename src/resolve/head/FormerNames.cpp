/*
 * Reads an image's former names once and derives two tables in the same order, so that index k
 * means the same name throughout.
 */
#include "resolve/head/FormerNames.h"

#include "platform/MbString.h"
#include "resolve/head/FirstUnitFilter.h"
#include "text/Numerals.h"
#include "text/Words.h"

std::string_view TownWithoutDistrict(std::string_view name) {
    const std::size_t gun = MbFind(name, word::kGun);
    if (gun == std::string_view::npos || gun == 0) return {};
    const std::string_view rest = name.substr(gun + word::kGun.size());
    // For 蒲郡市 the search stops at byte 2, and the two-byte rest 市 is refused here.
    return rest.size() > 2 && (rest.ends_with(word::kMachi) || rest.ends_with(word::kSon))
               ? rest
               : std::string_view();
}

CImageFormerNames::CImageFormerNames(const CDictionaryImage& image) {
    m_aNames = ReadFormerNames(image);
    m_aWithoutDistrict.reserve(m_aNames.size());
    for (const CFormerName& name : m_aNames)
        m_aWithoutDistrict.emplace_back(TownWithoutDistrict(name.strName));
    m_aFirstUnits.reserve(m_aNames.size() * 2);
    for (std::size_t k = 0; k < m_aNames.size(); ++k) {
        for (std::string_view form :
             {std::string_view(m_aNames[k].strName), std::string_view(m_aWithoutDistrict[k])}) {
            // Name k takes slots 2k and 2k+1. An empty form counts as variable, so MayBegin does
            // not refuse it and callers must skip it themselves.
            m_aFirstUnits.push_back(
                {UnitCodeAt(form, 0), form.size() < 2 || HasVariants(UnitAt(form, 0))});
        }
    }
}
