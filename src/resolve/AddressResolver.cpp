// Full-address resolution: normalise the text, find prefecture and municipality in the index
// (putting in the prefecture when the municipality alone is unique nationwide), then choose the
// municipality's town record that fits the rest best (resolve/town/TownChooser.h).
#include "resolve/AddressResolver.h"

#include <algorithm>
#include <string_view>

#include "dictionary/DictionaryImage.h"
#include "platform/MbString.h"
#include "resolve/Trace.h"
#include "resolve/former/FormerAddress.h"
#include "resolve/head/HeadReading.h"
#include "text/Normalize.h"
#include "text/PastedAddress.h"
#include "text/Words.h"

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

// A prefecture written twice at the start (「福岡県福岡県大野城市…」, a prefecture column joined
// with an address that holds it already, spaces between or not): the bytes of the first, else 0.
std::size_t RepeatedPrefectureLength(const CHeader& header, std::string_view text) {
    for (const CIndex1& prefecture : header.m_aIndex1) {
        const std::string& name = prefecture.m_strName;
        if (name.empty() || !text.starts_with(name)) continue;
        std::size_t pos = name.size();
        while (text.substr(pos).starts_with(word::kFullWidthSpace))
            pos += word::kFullWidthSpace.size();
        return text.substr(pos).starts_with(name) ? pos : 0;
    }
    return 0;
}

// The address normalised, its pasted parts set aside (into out.strWrittenCode) and folded for
// comparison.
CAddressText ReadAddressText(const CHeader& header, std::string& szFullAddress,
                             CAddressResolution& out, std::string* pTrace) {
    CAddressText address;
    address.strText = NormalizeAddressText(szFullAddress);
    SpellAsTheNationalFile(address.strText);
    TraceLine(pTrace, [&] { return "normalised: " + address.strText; });
    out.strWrittenCode = SetAsidePastedParts(address.strText, pTrace);
    if (const std::size_t n = RepeatedPrefectureLength(header, address.strText)) {
        TraceLine(pTrace, [] { return std::string("set aside: the prefecture written twice"); });
        address.strText.erase(0, n);
    }
    FoldForComparison(address.strText, address.strCompare, address.aGaps);
    if (pTrace && address.strCompare != address.strText)
        TraceLine(pTrace, [&] { return "compared as: " + address.strCompare; });
    return address;
}

// The longest beginning of `a` and `b` that ends between whole characters.
std::string SharedBeginning(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size()) {
        const std::size_t width = IsDBCSLeadByte(static_cast<unsigned char>(a[n])) ? 2 : 1;
        if (a.compare(n, width, b, n, width) != 0) break;
        n += width;
    }
    return a.substr(0, n);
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

void CAddressResolver::AnswerSharedCode(const CDictionaryStore& dic,
                                        const std::vector<CHeadReading>& fitting,
                                        CAddressText& address, CAddressResolution& out,
                                        std::string* pTrace) {
    if (fitting.size() < 2) return;
    const CHeader& header = dic.Header();
    std::string code, shared;
    CTownCandidate choice;
    for (const CHeadReading& reading : fitting) {
        const std::string rest = address.strCompare.substr(TownStart(reading, address.strCompare));
        choice = m_chooser.ChooseInMunicipality(dic, reading.nMunicipality, rest);
        if (!choice.IsTownLevel() || !m_chooser.UndecidedRecords(choice).empty()) return;
        const std::string& found = m_chooser.Records()[choice.nRecord].m_strCode;
        if (!code.empty() && found != code) return;
        code = found;
        const std::string name = header.m_aIndex1[reading.nPrefecture].m_strName +
                                 header.m_aIndex2[reading.nMunicipality].m_strName;
        shared = &reading == &fitting.front() ? name : SharedBeginning(shared, name);
    }
    // The chooser holds the last reading's choice.
    const CHeadReading& last = fitting.back();
    const std::size_t start = TownStart(last, address.strCompare);
    TraceLine(pTrace, [&] { return "every municipality that fits gives " + FormatPostCode(code); });
    out.strAddress1 = shared;
    AnswerWith(m_chooser, choice, address, start, "", 0, out, pTrace);
}

const CImageFormerNames* CAddressResolver::FormerNamesFor(const CDictionaryStore& dic) {
    return dic.Derived<CImageFormerNames>([](const CDictionaryImage& image) {
        return std::make_shared<const CImageFormerNames>(image);
    });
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
    const CHeader& header = dic.Header();
    CAddressText address = ReadAddressText(header, szFullAddress, out, pTrace);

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
        AnswerSharedCode(dic, chosen.aFitting, address, out, pTrace);
        if (setAside != 0)
            out.nMatchLevel = std::min<std::int32_t>(out.nMatchLevel, MATCH_MUNICIPALITY);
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
