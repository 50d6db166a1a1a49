// The answer in one municipality: its town record for the rest, a street designation of 京都市
// read first, and the results filled from the record chosen.
#include <algorithm>

#include "resolve/AddressResolver.h"
#include "resolve/KyotoStreets.h"
#include "text/Normalize.h"

CTownCandidate CAddressResolver::ChooseInMunicipality(CDictionaryStore& dic, int j,
                                                      const std::string& rest) {
    m_bStreetWard = IsKyotoWard(dic.Header().m_aIndex2[j].m_strName);
    m_strStreet.clear();
    CTownCandidate choice;
    if (m_bStreetWard) choice = ChooseAfterStreet(dic, j, rest);
    if (!choice.IsTownLevel()) {
        m_strStreet.clear();
        choice = ChooseTownIn(dic, j, rest);
        if (m_bStreetWard) choice = WithoutStreetGuess(dic, j, choice);
    }
    return choice;
}

void CAddressResolver::AnswerWith(const CDictionaryStore& dic, const CTownCandidate& choice,
                                  const std::string& text, std::size_t from, const std::string& put,
                                  std::size_t putCompared, CAddressResolution& out) {
    if (!choice.Found()) return;
    const CDetail& record = dic.m_details[choice.nRecord];
    out.nMatchLevel = MatchLevelOf(choice);
    out.strPostCode = FormatPostCode(record.m_strCode);
    std::string& szAddress2 = out.strAddress2;
    szAddress2 = put + text.substr(TextOffsetOf(m_aCompareGaps, from));
    if (choice.IsTownLevel() && (choice.nTownEnd != 0 || !m_strStreet.empty())) {
        // The candidate's positions count from the town part, after a street designation (which
        // alone names the place when a note lists it and no town follows), in the rest: `put`,
        // then the address from `from`.
        const std::size_t end = m_strStreet.size() + choice.nTownEnd;
        const std::size_t townEnd =
            end <= putCompared
                ? std::min(end, put.size())
                : put.size() + TextOffsetOf(m_aCompareGaps, from + end - putCompared) -
                      TextOffsetOf(m_aCompareGaps, from);
        out.nTownEnd = std::min(townEnd, szAddress2.size());
        Trace([&] { return "after the town name: " + szAddress2.substr(out.nTownEnd); });
    }
}
