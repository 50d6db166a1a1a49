// Addresses written with a former municipality name (resolve/former/FormerAddress.h).
#include "resolve/former/FormerAddress.h"

#include <algorithm>
#include <string_view>

#include "dictionary/DictionaryImage.h"
#include "resolve/Trace.h"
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

// Prefecture and municipality of entry j as szAddress1 writes them.
std::string MunicipalityName(const CHeader& header, int j) {
    const int p = header.PrefectureOf(j);
    const std::string& municipality = header.m_aIndex2[j].m_strName;
    return p < 0 ? municipality : header.m_aIndex1[p].m_strName + municipality;
}

// The successors of every reading, each once, and the reading that brought the first of them.
struct CSuccessors {
    std::vector<const std::vector<int>*> aEntries;
    const CHeadReading* pReading = nullptr;
    bool bOneName = true;  // every reading read the same former name
    int nShared = -1;      // the prefecture every successor lies in; kPrefectureCount when none
};

CSuccessors SuccessorsOf(const CHeader& header, const std::vector<CFormerName>& names,
                         const std::vector<CHeadReading>& readings, std::string* pTrace) {
    CSuccessors s;
    for (const CHeadReading& r : readings) {
        const CFormerName& former = names[r.nFormer];
        TraceLine(pTrace, [&] {
            return "reading: " + header.m_aIndex1[r.nPrefecture].m_strName + former.strName + " (" +
                   r.pszHow + ")";
        });
        s.bOneName = s.bOneName && former.strName == names[readings.front().nFormer].strName;
        for (const std::vector<int>& entries : former.aSuccessors) {
            const bool seen = std::any_of(s.aEntries.begin(), s.aEntries.end(),
                                          [&](const std::vector<int>* e) { return *e == entries; });
            if (!seen) s.aEntries.push_back(&entries);
            if (!s.pReading) s.pReading = &r;
        }
    }
    for (const std::vector<int>* entries : s.aEntries) {
        for (const int j : *entries) {
            const int found = header.PrefectureOf(j);
            const int p = found < 0 ? kPrefectureCount : found;
            s.nShared = s.nShared == -1 ? p : (s.nShared == p ? p : kPrefectureCount);
        }
    }
    return s;
}

// The forms of the rest in the successor, for the former name `formerName` that `reading` read.
std::vector<CRestForm> RestForms(const CAddressText& address, const CHeadReading& reading,
                                 const std::string& formerName) {
    const std::string& compare = address.strCompare;
    const std::string_view oldName = AfterDistrict(formerName);
    const std::size_t start = TownStart(reading, compare);
    const std::size_t town = AfterAza(compare, reading.nRest);
    const std::string_view stem = StemOf(oldName);
    // The old name as the address writes it, from the comparison text.
    const std::size_t nameStart = reading.nRest - std::min(oldName.size(), reading.nRest);
    const std::string written = compare.substr(nameStart, reading.nRest - nameStart);
    const std::string writtenText = address.strText.substr(
        TextOffsetOf(address.aGaps, nameStart),
        TextOffsetOf(address.aGaps, reading.nRest) - TextOffsetOf(address.aGaps, nameStart));
    std::vector<CRestForm> forms;
    forms.push_back({"as written", compare.substr(start), start, 0, false, ""});
    forms.push_back({"with the old name in front", written + compare.substr(town), town,
                     written.size(), true, writtenText});
    if (!stem.empty()) {
        forms.push_back({"with the old name's stem in front",
                         std::string(stem) + compare.substr(town), town, stem.size(), false,
                         std::string(stem)});
    }
    return forms;
}

// Every form in every entry of the successor, tried without tracing.
std::vector<CFormerAnswer> TryForms(const CDictionaryStore& dic, CTownChooser& chooser,
                                    const std::vector<CRestForm>& forms,
                                    const std::vector<int>& entries) {
    std::vector<CFormerAnswer> answers;
    std::string* const trace = chooser.Trace();
    chooser.SetTrace(nullptr);
    for (const CRestForm& form : forms) {
        for (const int j : entries) {
            CFormerAnswer answer;
            answer.pForm = &form;
            answer.nMunicipality = j;
            answer.choice = chooser.ChooseInMunicipality(dic, j, form.strRest);
            if (!answer.choice.Found()) continue;
            // A town name inside the stem put in front covers none of what the address writes.
            if (!form.bWritten && form.nPut > 0 && answer.choice.nTownCovered <= form.nPut &&
                answer.IsTownLevel()) {
                continue;
            }
            answer.strCode = chooser.Records()[answer.choice.nRecord].m_strCode;
            answer.nEnd =
                form.nFrom + answer.choice.Covered() - std::min(form.nPut, answer.choice.Covered());
            answers.push_back(answer);
        }
    }
    chooser.SetTrace(trace);
    return answers;
}

// The answer taken: the best town answer, else (in a successor of one entry) the fallback of the
// rest as written; null with `why` set when the answers leave it ambiguous, null with `why` empty
// when nothing answers in the one entry.
const CFormerAnswer* BestAnswer(const std::vector<CFormerAnswer>& answers,
                                const std::vector<CRestForm>& forms, std::size_t entryCount,
                                std::string& why) {
    const CFormerAnswer* best = nullptr;
    for (const CFormerAnswer& a : answers) {
        if (a.IsTownLevel() && (!best || Better(a, *best))) best = &a;
    }
    if (best) {
        for (const CFormerAnswer& a : answers) {
            if (a.IsTownLevel() && Ties(a, *best) && a.strCode != best->strCode) {
                why = "two readings of the rest give different codes";
                return nullptr;
            }
        }
        return best;
    }
    if (entryCount != 1) {
        why = "no town of the wards fits";
        return nullptr;
    }
    // No town fits: the successor's own fallback, as for an address of a current name.
    for (const CFormerAnswer& a : answers) {
        if (a.pForm == &forms.front()) best = &a;
    }
    return best;
}

}  // namespace

void ResolveFormer(const CDictionaryStore& dic, const CImageFormerNames& formers,
                   CTownChooser& chooser, const CAddressText& address,
                   const std::vector<CHeadReading>& readings, CAddressResolution& out) {
    std::string* const pTrace = chooser.Trace();
    const CHeader& header = dic.Header();
    const std::vector<CFormerName>& names = formers.Names();
    const CSuccessors successors = SuccessorsOf(header, names, readings, pTrace);
    if (successors.bOneName) out.strFormer = names[readings.front().nFormer].strName;
    const auto ambiguous = [&](const std::string& why) {
        TraceLine(pTrace, [&] { return "ambiguous: " + why; });
        if (successors.nShared >= 0 && successors.nShared < kPrefectureCount) {
            out.strAddress1 = header.m_aIndex1[successors.nShared].m_strName;
            out.nMatchLevel = MATCH_PREFECTURE;
        }
    };
    if (successors.aEntries.size() != 1) {
        ambiguous("the former name has " + std::to_string(successors.aEntries.size()) +
                  " successors");
        return;
    }
    const CHeadReading& reading = *successors.pReading;
    out.strFormer = names[reading.nFormer].strName;
    const std::vector<int>& entries = *successors.aEntries.front();
    for (const int j : entries)
        TraceLine(pTrace, [&] { return "  successor: " + MunicipalityName(header, j); });

    const std::vector<CRestForm> forms = RestForms(address, reading, out.strFormer);
    const std::vector<CFormerAnswer> answers = TryForms(dic, chooser, forms, entries);
    for (const CFormerAnswer& a : answers) {
        TraceLine(pTrace, [&] {
            return std::string("  ") + a.pForm->pszHow + " in " +
                   MunicipalityName(header, a.nMunicipality) + ": " + FormatPostCode(a.strCode) +
                   " " + TownFitName(a.choice.fit) + ", ends at " + std::to_string(a.nEnd);
        });
    }
    std::string why;
    const CFormerAnswer* best = BestAnswer(answers, forms, entries.size(), why);
    if (!why.empty()) {
        ambiguous(why);
        return;
    }
    const int j = best ? best->nMunicipality : entries.front();
    out.strAddress1 = MunicipalityName(header, j);
    out.nMatchLevel = MATCH_MUNICIPALITY;
    const CRestForm& form = best ? *best->pForm : forms.front();
    TraceLine(pTrace, [&] {
        return "municipality: " + out.strAddress1 + " (the successor of " + out.strFormer +
               ", rest " + form.pszHow + "); rest: " + form.strRest;
    });
    if (!best) return;
    const CTownCandidate choice = chooser.ChooseInMunicipality(dic, j, form.strRest);
    AnswerWith(chooser, choice, address, form.nFrom, form.strPut, form.nPut, out, pTrace);
}
