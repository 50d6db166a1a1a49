// Full-address resolution: normalise the text, find prefecture and municipality in the index
// (putting in the prefecture when the municipality alone is unique nationwide), then choose the
// municipality's town record that fits the rest best (resolve/TownChoice.h).
#include <algorithm>
#include <string_view>

#include "resolve/AddressResolver.h"
#include "resolve/KyotoStreets.h"
#include "text/AddressCompare.h"
#include "text/Normalize.h"
#include "text/PastedAddress.h"
#include "text/Words.h"

namespace {

// The readings' municipality entries, each once, in reading order.
std::vector<const CHeadReading*> DistinctMunicipalities(const std::vector<CHeadReading>& readings) {
    std::vector<const CHeadReading*> distinct;
    for (const CHeadReading& r : readings) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const CHeadReading* d) {
            return d->nMunicipality == r.nMunicipality;
        });
        if (!seen) distinct.push_back(&r);
    }
    return distinct;
}

// The prefecture that all the readings share, or -1.
int SharedPrefecture(const std::vector<const CHeadReading*>& readings) {
    if (readings.empty()) return -1;
    const int p = readings.front()->nPrefecture;
    for (const CHeadReading* r : readings) {
        if (r->nPrefecture != p) return -1;
    }
    return p;
}

}  // namespace

void CAddressResolver::ResolveFullAddress(CDictionaryStore& dic, std::string& szFullAddress,
                                          std::string& szAddress1, std::string& szAddress2,
                                          std::string& szPostCode) {
    ResolveInto(dic, szFullAddress, szAddress1, szAddress2, szPostCode);
    if (!m_strWrittenCode.empty() && m_strWrittenCode != szPostCode)
        Trace([&] { return "the written code " + m_strWrittenCode + " is not the answer's"; });
    Trace([&] {
        return "answer: " + (szPostCode.empty() ? std::string("(no code)") : szPostCode) + " [" +
               szAddress1 + "][" + szAddress2 + "] match " + MatchLevelName(m_nMatchLevel);
    });
}

void CAddressResolver::ResolveInto(CDictionaryStore& dic, std::string& szFullAddress,
                                   std::string& szAddress1, std::string& szAddress2,
                                   std::string& szPostCode) {
    std::string text = NormalizeAddressText(szFullAddress);
    szAddress1.clear();
    szAddress2.clear();
    szPostCode.clear();
    m_nMatchLevel = MATCH_NONE;
    m_nTownEnd = 0;
    m_bHeadSetAside = false;
    m_strFormer.clear();
    Trace([&] { return "normalised: " + text; });
    SetAsidePastedParts(text);
    FoldForComparison(text, m_strCompare, m_aCompareGaps);
    if (m_pTrace && m_strCompare != text) Trace([&] { return "compared as: " + m_strCompare; });
    const CHeader& header = dic.Header();

    const int stated = ReadHead(header);
    SetAsideUnknownWard(dic);
    if (m_aReadings.empty()) {
        if (const CImageFormerNames* formers = FormerNamesFor(dic))
            ReadFormerHead(header, *formers, stated);
        if (!m_aReadings.empty()) {
            ResolveFormer(dic, text, szAddress1, szAddress2, szPostCode);
            return;
        }
    }
    CHeadReading reading;
    int certain = -1;
    if (!ChooseReading(dic, stated, reading, certain)) {
        if (certain >= 0) {
            szAddress1 = header.m_aIndex1[certain].m_strName;
            m_nMatchLevel = MATCH_PREFECTURE;
        }
        return;
    }
    szAddress1 = header.m_aIndex1[reading.nPrefecture].m_strName;
    szAddress1 += header.m_aIndex2[reading.nMunicipality].m_strName;
    m_nMatchLevel = MATCH_MUNICIPALITY;
    const std::size_t start = TownStart(reading);
    m_strCompare.erase(0, start);  // what is left is the rest that the town records are tried on
    const std::string& rest = m_strCompare;
    Trace(
        [&] { return "municipality: " + szAddress1 + " (" + reading.pszHow + "); rest: " + rest; });

    const CTownCandidate choice = ChooseInMunicipality(dic, reading.nMunicipality, rest);
    AnswerWith(dic, choice, text, start, "", 0, szAddress2, szPostCode);
}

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
                                  std::size_t putCompared, std::string& szAddress2,
                                  std::string& szPostCode) {
    if (!choice.Found()) return;
    const CDetail& record = dic.m_details[choice.nRecord];
    m_nMatchLevel = MatchLevelOf(choice);
    if (m_bHeadSetAside) m_nMatchLevel = std::min<std::int32_t>(m_nMatchLevel, MATCH_MUNICIPALITY);
    m_bBuilding = choice.fit == FIT_FLOOR || choice.fit == FIT_WHOLE_BUILDING;
    m_strMatchCode = choice.IsTownLevel() ? "" : FormatPostCode(record.m_strCode);
    szPostCode = FormatPostCode(record.m_strCode);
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
        m_nTownEnd = std::min(townEnd, szAddress2.size());
        Trace([&] { return "after the town name: " + szAddress2.substr(m_nTownEnd); });
    }
}

const CImageFormerNames* CAddressResolver::FormerNamesFor(const CDictionaryStore& dic) {
    if (m_pFormerNamesStore == &dic && m_dwFormerNamesGeneration == dic.m_dwIndexGeneration) {
        return m_pFormerNames;
    }
    const CDictionaryImage* image = dic.Image();
    m_pFormerNames = image ? &image->Derived<CImageFormerNames>([image] {
        return std::make_shared<const CImageFormerNames>(*image);
    })
                           : nullptr;
    m_pFormerNamesStore = &dic;
    m_dwFormerNamesGeneration = dic.m_dwIndexGeneration;
    return m_pFormerNames;
}

void CAddressResolver::SetAsidePastedParts(std::string& text) {
    m_strWrittenCode.clear();
    const std::size_t tail = TelephoneTailStart(text);
    if (tail < text.size()) {
        Trace([&] { return "set aside: the telephone number " + text.substr(tail); });
        text.erase(tail);
    }
    if (const std::size_t n = WrittenPostCodeLength(text, m_strWrittenCode)) {
        Trace([&] { return "set aside: the written code " + text.substr(0, n); });
        text.erase(0, n);
    }
}

const CHeadReading* CAddressResolver::ReadingOfWrittenCode(
    CDictionaryStore& dic, const std::vector<const CHeadReading*>& open) {
    if (m_strWrittenCode.empty()) return nullptr;
    const CHeadReading* named = nullptr;
    for (const CHeadReading* r : open) {
        const int count = dic.LoadDetails(r->nMunicipality);
        const bool has = std::any_of(
            dic.m_details.begin(), dic.m_details.begin() + count,
            [&](const CDetail& d) { return FormatPostCode(d.m_strCode) == m_strWrittenCode; });
        if (!has) continue;
        if (named) return nullptr;
        named = r;
    }
    return named;
}

std::size_t CAddressResolver::TownStart(const CHeadReading& reading) const {
    const std::size_t start = reading.nRest;
    return std::string_view(m_strCompare).substr(start).starts_with(word::kAza)
               ? start + word::kAza.size()
               : start;
}

bool CAddressResolver::ChooseReading(CDictionaryStore& dic, int nStated, CHeadReading& chosen,
                                     int& nCertain) {
    const CHeader& header = dic.Header();
    const auto name = [&](const CHeadReading& r) {
        return header.m_aIndex1[r.nPrefecture].m_strName +
               header.m_aIndex2[r.nMunicipality].m_strName;
    };
    nCertain = nStated;
    for (const CHeadReading& r : m_aReadings)
        Trace([&] { return "reading: " + name(r) + " (" + r.pszHow + ")"; });
    if (m_aReadings.empty()) {
        Trace([&] {
            return std::string(nStated >= 0 ? "no municipality of the prefecture begins the rest"
                                            : "no prefecture or municipality begins the address");
        });
        return false;
    }
    if (m_aReadings.size() == 1) {
        chosen = m_aReadings.front();
        return true;
    }
    const std::vector<const CHeadReading*> distinct = DistinctMunicipalities(m_aReadings);
    if (distinct.size() == 1) {
        chosen = *distinct.front();
        return true;
    }
    // Several municipalities fit the head: the one whose towns fit the rest decides.
    std::vector<const CHeadReading*> fitting;
    for (const CHeadReading* r : distinct) {
        const bool fits = HasTownFitting(dic, r->nMunicipality, m_strCompare.substr(TownStart(*r)));
        Trace(
            [&] { return "  " + name(*r) + (fits ? ": has a town that fits" : ": no town fits"); });
        if (fits) fitting.push_back(r);
    }
    if (fitting.size() == 1) {
        chosen = *fitting.front();
        return true;
    }
    const std::vector<const CHeadReading*>& open = fitting.empty() ? distinct : fitting;
    if (const CHeadReading* named = ReadingOfWrittenCode(dic, open)) {
        Trace([&] { return "the written code " + m_strWrittenCode + " names " + name(*named); });
        chosen = *named;
        return true;
    }
    nCertain = SharedPrefecture(open);
    Trace([&] { return "ambiguous: " + std::to_string(open.size()) + " municipalities fit"; });
    return false;
}

bool CAddressResolver::HasTownFitting(CDictionaryStore& dic, int j, const std::string& rest) {
    std::string* const trace = m_pTrace;  // the trial choices are not part of the answer's trace
    m_pTrace = nullptr;
    const bool fits = ChooseTownIn(dic, j, rest).IsTownLevel();
    m_pTrace = trace;
    return fits;
}
