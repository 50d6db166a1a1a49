/*
 * Matches names of the index against the start of a text, taking the first match in index order. A
 * listed name is resolved in two steps: its prefecture is found first, then the remainder is
 * matched within that prefecture's municipalities only.
 */
#include "lookup/IndexNames.h"

#include <algorithm>
#include <string>

#include "platform/MbString.h"
#include "text/AddressCompare.h"

namespace {

// The first municipality of prefecture i whose index name begins with the listed `rest`, or -1.
int FindMunicipalityBeginningWith(const CHeader& header, int i, std::string_view rest) {
    const auto [first, end] = header.MunicipalitiesOf(i);
    for (int j = first; j < end; ++j) {
        const std::string& name = header.m_aIndex2[j].m_strName;
        // Here the index name is cut to the listed text's length, the reverse of
        // FindMunicipalityAtStart, so a listed name may be shorter than the full one.
        if (MatchAddressName(std::string_view(name).substr(0, rest.size()), rest) != 0) return j;
    }
    return -1;
}

}  // namespace

int FindPrefecture(const CHeader& header, std::string_view text) {
    for (int i = 0; i < kPrefectureCount; ++i) {
        const std::string& name = header.m_aIndex1[i].m_strName;
        if (MatchAddressName(text.substr(0, name.size()), name) != 0) return i;
    }
    return -1;
}

int FindMunicipalityAtStart(const CHeader& header, int i, std::string_view text) {
    const auto [first, end] = header.MunicipalitiesOf(i);
    for (int j = first; j < end; ++j) {
        const std::string& name = header.m_aIndex2[j].m_strName;
        if (MatchAddressName(text.substr(0, name.size()), name) != 0) return j;
    }
    return -1;
}

bool FindListedMunicipality(const CHeader& header, std::string_view name, int& prefecture,
                            int& municipality) {
    prefecture = FindPrefecture(header, name);
    if (prefecture < 0) return false;
    const std::size_t length = header.m_aIndex1[prefecture].m_strName.size();
    municipality = FindMunicipalityBeginningWith(header, prefecture,
                                                 name.substr(std::min(length, name.size())));
    return municipality >= 0;
}

std::size_t NextListSeparator(std::string_view list, std::size_t start) {
    // In code page 932 the second byte of a character can equal the bar's byte, 0x7C, so a plain
    // byte search could split a name in the middle.
    return MbFind(list, '|', start);
}
