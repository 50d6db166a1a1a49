// Full-address resolution: normalise the text, find prefecture and municipality in the index
// (putting in the prefecture when the municipality alone is unique nationwide), then choose the
// municipality's town record that fits the rest best (resolve/town/TownChooser.h).
#include "resolve/AddressResolver.h"

#include <algorithm>
#include <string_view>

#include "dictionary/DictionaryImage.h"
#include "resolve/Trace.h"
#include "resolve/former/FormerAddress.h"
#include "resolve/head/HeadReading.h"
#include "text/Normalize.h"
#include "text/PastedAddress.h"

namespace {

// Cuts the written postal code off the front of the normalised text and the telephone number off
// its end; answers the code ("" when none is written).
std::string SetAsidePastedParts(std::string& text, std::string* pTrace) {
    std::string code;
    const std::size_t tail = TelephoneTailStart(text);
    if (tail < text.size()) {
        TraceLine(pTrace, [&] { return "set aside: the telephone number " + text.substr(tail); });
        text.erase(tail);
    }
    if (const std::size_t n = WrittenPostCodeLength(text, code)) {
        TraceLine(pTrace, [&] { return "set aside: the written code " + text.substr(0, n); });
        text.erase(0, n);
    }
    return code;
}

// The address normalised, its pasted parts set aside (into out.strWrittenCode) and folded for
// comparison.
CAddressText ReadAddressText(std::string& szFullAddress, CAddressResolution& out,
                             std::string* pTrace) {
    CAddressText address;
    address.strText = NormalizeAddressText(szFullAddress);
    TraceLine(pTrace, [&] { return "normalised: " + address.strText; });
    out.strWrittenCode = SetAsidePastedParts(address.strText, pTrace);
    FoldForComparison(address.strText, address.strCompare, address.aGaps);
    if (pTrace && address.strCompare != address.strText)
        TraceLine(pTrace, [&] { return "compared as: " + address.strCompare; });
    return address;
}

// Does some town record of municipality j fit the rest? The trial choices are not part of the
// answer's trace.
bool HasTownFitting(const CDictionaryStore& dic, CTownChooser& chooser, int j,
                    const std::string& rest) {
    std::string* const trace = chooser.Trace();
    chooser.SetTrace(nullptr);
    const bool fits = chooser.ChooseTownIn(dic, j, rest).IsTownLevel();
    chooser.SetTrace(trace);
    return fits;
}

}  // namespace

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

CAddressResolution CAddressResolver::Resolve(const CDictionaryStore& dic, std::string szFullAddress,
                                             std::string* pTrace) {
    CAddressResolution out;
    // The chooser traces this resolution only, also when it ends by an exception.
    struct CTraceScope {
        CTownChooser& chooser;
        ~CTraceScope() { chooser.SetTrace(nullptr); }
    } scope{m_chooser};
    m_chooser.SetTrace(pTrace);
    CAddressText address = ReadAddressText(szFullAddress, out, pTrace);
    const CHeader& header = dic.Header();

    CHeadReadings head = ReadHead(header, address.strCompare);
    // A part of the head set aside (an unknown ward) allows no town-level answer.
    const std::size_t setAside = UnknownWardLength(dic, head.aReadings, address.strCompare);
    if (setAside != 0) {
        TraceLine(pTrace, [&] {
            return "set aside: " +
                   address.strCompare.substr(head.aReadings.front().nRest, setAside) +
                   ", a ward of the city that the dictionary does not know; the town is looked "
                   "for in its wards";
        });
        for (CHeadReading& r : head.aReadings) r.nRest += setAside;
    }
    const CImageFormerNames* formers = head.aReadings.empty() ? FormerNamesFor(dic) : nullptr;
    const std::vector<CHeadReading> former =
        formers ? ReadFormerHead(header, *formers, address.strCompare, head.nStated)
                : std::vector<CHeadReading>();
    if (!former.empty()) {
        ResolveFormer(dic, *formers, m_chooser, address, former, out);
    } else if (const CReadingChoice chosen = ChooseReading(
                   dic, head, address.strCompare, out.strWrittenCode,
                   [&](int j, const std::string& rest) {
                       return HasTownFitting(dic, m_chooser, j, rest);
                   },
                   pTrace);
               !chosen.bChosen) {
        if (chosen.nCertain >= 0) {
            out.strAddress1 = header.m_aIndex1[chosen.nCertain].m_strName;
            out.nMatchLevel = MATCH_PREFECTURE;
        }
    } else {
        const CHeadReading& reading = chosen.reading;
        out.strAddress1 = header.m_aIndex1[reading.nPrefecture].m_strName;
        out.strAddress1 += header.m_aIndex2[reading.nMunicipality].m_strName;
        out.nMatchLevel = MATCH_MUNICIPALITY;
        const std::size_t start = TownStart(reading, address.strCompare);
        // What is left is the rest that the town records are tried on.
        address.strCompare.erase(0, start);
        const std::string& rest = address.strCompare;
        TraceLine(pTrace, [&] {
            return "municipality: " + out.strAddress1 + " (" + reading.pszHow + "); rest: " + rest;
        });
        const CTownCandidate choice =
            m_chooser.ChooseInMunicipality(dic, reading.nMunicipality, rest);
        AnswerWith(m_chooser, choice, address, start, "", 0, out, pTrace);
        if (setAside != 0)
            out.nMatchLevel = std::min<std::int32_t>(out.nMatchLevel, MATCH_MUNICIPALITY);
    }
    if (!out.strWrittenCode.empty() && out.strWrittenCode != out.strPostCode)
        TraceLine(pTrace, [&] {
            return "the written code " + out.strWrittenCode + " is not the answer's";
        });
    TraceLine(pTrace, [&] {
        return "answer: " + (out.strPostCode.empty() ? std::string("(no code)") : out.strPostCode) +
               " [" + out.strAddress1 + "][" + out.strAddress2 + "] match " +
               MatchLevelName(out.nMatchLevel);
    });
    return out;
}
