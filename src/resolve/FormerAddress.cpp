// Addresses written with a former municipality name (「愛知県幡豆郡一色町赤羽１２－３」, now
// 西尾市一色町赤羽). The head was read as a former name (AddressHead.cpp); the rest is matched in
// the successor three ways: as written, with the old municipality's name in front as the address
// writes it (「一色町赤羽」, 「常呂町常呂」), and with that name's stem in front (「静内」 +
// 「御幸町」: 新ひだか町's 「静内御幸町」). Of the town answers the one that covers the most of
// the address wins, then the longer town name; answers that tie with different codes, and a
// former name with several successors, are ambiguous: no code, never a guess. A successor that is
// a designated city has its wards searched as for an address written without its ward.
#include <algorithm>
#include <string_view>

#include "dictionary/DictionaryImage.h"
#include "resolve/AddressResolver.h"
#include "resolve/HeadReading.h"
#include "text/Normalize.h"
#include "text/Words.h"

namespace {

using word::kAza;
using word::kGun;
using word::kOaza;
constexpr std::string_view kMunicipalityKinds[] = {word::kMachi, word::kSon, word::kShi};

// 「一色町」 of 「幡豆郡一色町」; a city's name whole.
std::string_view AfterDistrict(std::string_view name) {
    const std::size_t gun = name.find(kGun);
    // Names are whole double-byte characters, so an even offset is a character boundary.
    return gun == std::string_view::npos || gun % 2 != 0 ? name : name.substr(gun + kGun.size());
}

// 「静内」 of 「静内町」, or "" when the name has no kind word at its end or nothing before it.
std::string_view StemOf(std::string_view name) {
    for (std::string_view kind : kMunicipalityKinds) {
        if (name.size() > kind.size() && name.ends_with(kind))
            return name.substr(0, name.size() - kind.size());
    }
    return {};
}

// Where the town part begins at `pos`: after a 「大字」 or 「字」 that the old address wrote
// there (「一色町大字赤羽」 is today's 「一色町赤羽」).
std::size_t AfterAza(std::string_view text, std::size_t pos) {
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with(kOaza)) return pos + kOaza.size();
    return rest.starts_with(kAza) ? pos + kAza.size() : pos;
}

// One way of reading the rest in the successor: a name put in front of the address from
// nFrom on.
struct CRestForm {
    const char* pszHow;
    std::string strRest;  // in comparison form
    std::size_t nFrom;    // where the address's own bytes begin in the comparison text
    std::size_t nPut;     // the bytes put in front of them
    bool bWritten;        // the bytes put in front are the old name as the address writes it
    std::string strPut;   // the bytes put in front as szAddress2 writes them
};

// One answer of one form in one municipality entry.
struct CFormerAnswer {
    const CRestForm* pForm = nullptr;
    int nMunicipality = -1;
    CTownCandidate choice;
    std::string strCode;
    std::size_t nEnd = 0;  // where the town and note matched end in the comparison text

    bool IsTownLevel() const { return choice.IsTownLevel(); }
};

// Town level first, then what covers more of the address, then the longer town name.
bool Better(const CFormerAnswer& a, const CFormerAnswer& b) {
    if (a.IsTownLevel() != b.IsTownLevel()) return a.IsTownLevel();
    if (a.nEnd != b.nEnd) return a.nEnd > b.nEnd;
    return a.choice.nTownCovered > b.choice.nTownCovered;
}

bool Ties(const CFormerAnswer& a, const CFormerAnswer& b) { return !Better(a, b) && !Better(b, a); }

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

void CAddressResolver::ResolveFormer(CDictionaryStore& dic, const std::string& text,
                                     const std::vector<CHeadReading>& readings,
                                     CAddressResolution& out) {
    const CHeader& header = dic.Header();
    const std::vector<CFormerName>& names = FormerNamesFor(dic)->Names();
    const auto municipalityName = [&](int j) {
        for (const CIndex1& p : header.m_aIndex1) {
            if (j >= p.m_wIndex2First && j < p.m_wIndex2First + p.m_wIndex2Count)
                return p.m_strName + header.m_aIndex2[j].m_strName;
        }
        return header.m_aIndex2[j].m_strName;
    };
    // The successors of every reading, each once.
    std::vector<const std::vector<int>*> successors;
    const CHeadReading* reading = nullptr;
    bool bOneName = true;
    for (const CHeadReading& r : readings) {
        const CFormerName& former = names[r.nFormer];
        Trace([&] {
            return "reading: " + header.m_aIndex1[r.nPrefecture].m_strName + former.strName + " (" +
                   r.pszHow + ")";
        });
        bOneName = bOneName && former.strName == names[readings.front().nFormer].strName;
        for (const std::vector<int>& entries : former.aSuccessors) {
            const bool seen = std::any_of(successors.begin(), successors.end(),
                                          [&](const std::vector<int>* s) { return *s == entries; });
            if (!seen) successors.push_back(&entries);
            if (!reading) reading = &r;
        }
    }
    if (bOneName) out.strFormer = names[readings.front().nFormer].strName;
    // The prefecture that every successor lies in, for an answer that stops there.
    int shared = -1;
    for (const std::vector<int>* entries : successors) {
        for (const int j : *entries) {
            int p = 0;
            while (p < kPrefectureCount &&
                   !(j >= header.m_aIndex1[p].m_wIndex2First &&
                     j < header.m_aIndex1[p].m_wIndex2First + header.m_aIndex1[p].m_wIndex2Count))
                ++p;
            shared = shared == -1 ? p : (shared == p ? p : kPrefectureCount);
        }
    }
    const auto ambiguous = [&](const std::string& why) {
        Trace([&] { return "ambiguous: " + why; });
        if (shared >= 0 && shared < kPrefectureCount) {
            out.strAddress1 = header.m_aIndex1[shared].m_strName;
            out.nMatchLevel = MATCH_PREFECTURE;
        }
    };
    if (successors.size() != 1) {
        ambiguous("the former name has " + std::to_string(successors.size()) + " successors");
        return;
    }
    out.strFormer = names[reading->nFormer].strName;
    const std::vector<int>& entries = *successors.front();
    for (const int j : entries) Trace([&] { return "  successor: " + municipalityName(j); });

    // The forms of the rest.
    const std::string_view oldName = AfterDistrict(names[reading->nFormer].strName);
    const std::size_t start = TownStart(*reading, m_strCompare);
    const std::size_t town = AfterAza(m_strCompare, reading->nRest);
    const std::string_view stem = StemOf(oldName);
    // The old name as the address writes it, from the comparison text.
    const std::size_t nameStart = reading->nRest - std::min(oldName.size(), reading->nRest);
    const std::string written = m_strCompare.substr(nameStart, reading->nRest - nameStart);
    const std::string writtenText = text.substr(
        TextOffsetOf(m_aCompareGaps, nameStart),
        TextOffsetOf(m_aCompareGaps, reading->nRest) - TextOffsetOf(m_aCompareGaps, nameStart));
    std::vector<CRestForm> forms;
    forms.push_back({"as written", m_strCompare.substr(start), start, 0, false, ""});
    forms.push_back({"with the old name in front", written + m_strCompare.substr(town), town,
                     written.size(), true, writtenText});
    if (!stem.empty()) {
        forms.push_back({"with the old name's stem in front",
                         std::string(stem) + m_strCompare.substr(town), town, stem.size(), false,
                         std::string(stem)});
    }

    // Every form in every entry of the successor, tried without tracing.
    std::vector<CFormerAnswer> answers;
    std::string* const trace = m_pTrace;
    m_pTrace = nullptr;
    for (const CRestForm& form : forms) {
        for (const int j : entries) {
            CFormerAnswer answer;
            answer.pForm = &form;
            answer.nMunicipality = j;
            answer.choice = ChooseInMunicipality(dic, j, form.strRest);
            if (!answer.choice.Found()) continue;
            // A town name inside the stem put in front covers none of what the address writes.
            if (!form.bWritten && form.nPut > 0 && answer.choice.nTownCovered <= form.nPut &&
                answer.IsTownLevel()) {
                continue;
            }
            answer.strCode = dic.m_details[answer.choice.nRecord].m_strCode;
            answer.nEnd =
                form.nFrom + answer.choice.Covered() - std::min(form.nPut, answer.choice.Covered());
            answers.push_back(answer);
        }
    }
    m_pTrace = trace;
    for (const CFormerAnswer& a : answers) {
        Trace([&] {
            return std::string("  ") + a.pForm->pszHow + " in " +
                   municipalityName(a.nMunicipality) + ": " + FormatPostCode(a.strCode) + " " +
                   TownFitName(a.choice.fit) + ", ends at " + std::to_string(a.nEnd);
        });
    }

    const CFormerAnswer* best = nullptr;
    for (const CFormerAnswer& a : answers) {
        if (a.IsTownLevel() && (!best || Better(a, *best))) best = &a;
    }
    if (best) {
        for (const CFormerAnswer& a : answers) {
            if (a.IsTownLevel() && Ties(a, *best) && a.strCode != best->strCode) {
                ambiguous("two readings of the rest give different codes");
                return;
            }
        }
    } else if (entries.size() == 1) {
        // No town fits: the successor's own fallback, as for an address of a current name.
        for (const CFormerAnswer& a : answers) {
            if (a.pForm == &forms.front()) best = &a;
        }
    } else {
        ambiguous("no town of the wards fits");
        return;
    }
    const int j = best ? best->nMunicipality : entries.front();
    out.strAddress1 = municipalityName(j);
    out.nMatchLevel = MATCH_MUNICIPALITY;
    const CRestForm& form = best ? *best->pForm : forms.front();
    Trace([&] {
        return "municipality: " + out.strAddress1 + " (the successor of " + out.strFormer +
               ", rest " + form.pszHow + "); rest: " + form.strRest;
    });
    if (!best) return;
    const CTownCandidate choice = ChooseInMunicipality(dic, j, form.strRest);
    AnswerWith(dic, choice, text, form.nFrom, form.strPut, form.nPut, out);
}
