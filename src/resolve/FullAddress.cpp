// Full-address resolution: normalise the text, find prefecture and municipality in the index
// (putting in the prefecture when the municipality alone is unique nationwide), then choose the
// municipality's town record that fits the rest best (resolve/TownChoice.h).
#include <algorithm>
#include <string_view>

#include "resolve/AddressResolver.h"
#include "resolve/HeadReading.h"
#include "text/Normalize.h"
#include "text/PastedAddress.h"

// Hands one resolution over to the caller's strings and the resolver's members. The three output
// strings are emptied before the address is read, so none of them may be the same object as
// szFullAddress.
void CAddressResolver::ResolveFullAddress(CDictionaryStore& dic, std::string& szFullAddress,
                                          std::string& szAddress1, std::string& szAddress2,
                                          std::string& szPostCode) {
    // Nothing of the last answer stays when this one raises.
    szAddress1.clear();
    szAddress2.clear();
    szPostCode.clear();
    m_nMatchLevel = MATCH_NONE;
    m_nTownEnd = 0;
    m_strWrittenCode.clear();
    m_strFormer.clear();
    CAddressResolution r = Resolve(dic, szFullAddress);
    szAddress1 = std::move(r.strAddress1);
    szAddress2 = std::move(r.strAddress2);
    szPostCode = std::move(r.strPostCode);
    m_nMatchLevel = r.nMatchLevel;
    m_nTownEnd = r.nTownEnd;
    m_strWrittenCode = std::move(r.strWrittenCode);
    m_strFormer = std::move(r.strFormer);
}

// ResolveInto returns early from several places; wrapping it here lets the closing trace lines run
// after each of them. A written code that differs from the answer's is only traced at this point
// and changes nothing.
CAddressResolution CAddressResolver::Resolve(CDictionaryStore& dic, std::string& szFullAddress) {
    CAddressResolution out;
    ResolveInto(dic, szFullAddress, out);
    if (!out.strWrittenCode.empty() && out.strWrittenCode != out.strPostCode)
        Trace([&] { return "the written code " + out.strWrittenCode + " is not the answer's"; });
    Trace([&] {
        return "answer: " + (out.strPostCode.empty() ? std::string("(no code)") : out.strPostCode) +
               " [" + out.strAddress1 + "][" + out.strAddress2 + "] match " +
               MatchLevelName(out.nMatchLevel);
    });
    return out;
}

// Two texts run side by side: `text` is the normalised address and m_strCompare its folded copy,
// on which names are matched. Offsets such as nRest and `start` count bytes of m_strCompare, and
// m_aCompareGaps leads from them back to `text`.
void CAddressResolver::ResolveInto(CDictionaryStore& dic, std::string& szFullAddress,
                                   CAddressResolution& out) {
    std::string text = NormalizeAddressText(szFullAddress);
    Trace([&] { return "normalised: " + text; });
    // This must come before the folding, so that the comparison text and its gaps are made from
    // the shortened address and both texts begin at the same character.
    out.strWrittenCode = SetAsidePastedParts(text);
    FoldForComparison(text, m_strCompare, m_aCompareGaps);
    if (m_pTrace && m_strCompare != text) Trace([&] { return "compared as: " + m_strCompare; });
    const CHeader& header = dic.Header();

    CHeadReadings head = ReadHead(header, m_strCompare);
    // A part of the head set aside (an unknown ward) allows no town-level answer.
    const std::size_t setAside = UnknownWardLength(dic, head.aReadings, m_strCompare);
    if (setAside != 0) {
        Trace([&] {
            return "set aside: " + m_strCompare.substr(head.aReadings.front().nRest, setAside) +
                   ", a ward of the city that the dictionary does not know; the town is looked "
                   "for in its wards";
        });
        // Moves every reading past the ward, so an nRest of 12 with a ward of 6 bytes becomes 18.
        // The trace above has to run first, as it quotes the ward from the old nRest.
        for (CHeadReading& r : head.aReadings) r.nRest += setAside;
    }
    // Former names are asked only when no current name could be read. Once one is found,
    // ResolveFormer's result stands, even if it is ambiguous and has no code. Otherwise the empty
    // head goes on to ChooseReading, which may still report a prefecture.
    if (head.aReadings.empty()) {
        if (const CImageFormerNames* formers = FormerNamesFor(dic)) {
            const std::vector<CHeadReading> former =
                ReadFormerHead(header, *formers, m_strCompare, head.nStated);
            if (!former.empty()) {
                ResolveFormer(dic, text, former, out);
                return;
            }
        }
    }
    const CReadingChoice chosen = ChooseReading(
        dic, head, m_strCompare, out.strWrittenCode,
        [&](int j, const std::string& rest) { return HasTownFitting(dic, j, rest); }, m_pTrace);
    if (!chosen.bChosen) {
        // Without a certain prefecture `out` keeps its initial address and level; with one, the
        // answer stops at the prefecture and carries no code.
        if (chosen.nCertain >= 0) {
            out.strAddress1 = header.m_aIndex1[chosen.nCertain].m_strName;
            out.nMatchLevel = MATCH_PREFECTURE;
        }
        return;
    }
    const CHeadReading& reading = chosen.reading;
    out.strAddress1 = header.m_aIndex1[reading.nPrefecture].m_strName;
    out.strAddress1 += header.m_aIndex2[reading.nMunicipality].m_strName;
    out.nMatchLevel = MATCH_MUNICIPALITY;
    // The start is worked out while the head is still in m_strCompare. After the erase, offsets in
    // that string count from the rest, which is why `start` is handed on to AnswerWith. `rest` is
    // a reference, not a copy, so m_strCompare must stay as it is until the choice is made.
    const std::size_t start = TownStart(reading, m_strCompare);
    m_strCompare.erase(0, start);  // what is left is the rest that the town records are tried on
    const std::string& rest = m_strCompare;
    Trace([&] {
        return "municipality: " + out.strAddress1 + " (" + reading.pszHow + "); rest: " + rest;
    });

    const CTownCandidate choice = ChooseInMunicipality(dic, reading.nMunicipality, rest);
    // Nothing was put in front of the rest, hence the empty string and 0; ResolveFormer passes the
    // old name or its stem here.
    AnswerWith(dic, choice, text, start, "", 0, out);
    // AnswerWith sets the level, so the cap has to follow it. Taking the minimum lowers a higher
    // level and leaves a lower one alone.
    if (setAside != 0)
        out.nMatchLevel = std::min<std::int32_t>(out.nMatchLevel, MATCH_MUNICIPALITY);
}

// Shortens `text` in place, the end first and then the beginning, each measured on the text as it
// stands at that moment. The traces come before the erasing because they quote the bytes about to
// go.
std::string CAddressResolver::SetAsidePastedParts(std::string& text) {
    std::string code;
    const std::size_t tail = TelephoneTailStart(text);
    if (tail < text.size()) {
        Trace([&] { return "set aside: the telephone number " + text.substr(tail); });
        text.erase(tail);
    }
    if (const std::size_t n = WrittenPostCodeLength(text, code)) {
        Trace([&] { return "set aside: the written code " + text.substr(0, n); });
        text.erase(0, n);
    }
    return code;
}

// Tells ChooseReading whether municipality j has a town for this rest. A choice below town level
// counts as no fit. The trace pointer is put back before returning, so that later steps are traced
// again.
bool CAddressResolver::HasTownFitting(CDictionaryStore& dic, int j, const std::string& rest) {
    std::string* const trace = m_pTrace;  // the trial choices are not part of the answer's trace
    m_pTrace = nullptr;
    const bool fits = ChooseTownIn(dic, j, rest).IsTownLevel();
    m_pTrace = trace;
    return fits;
}
