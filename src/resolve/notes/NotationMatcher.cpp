// Town-name notation matching (resolve/notes/NotationMatcher.h).
#include "resolve/notes/NotationMatcher.h"

#include <algorithm>
#include <string_view>

#include "resolve/notes/ConditionParser.h"
#include "resolve/notes/RangeTests.h"
#include "text/NameMatch.h"
#include "text/NumeralUnits.h"
#include "text/Words.h"

namespace {

bool HasNumberedSibling(const std::vector<CNoteGroup>& groups, const CNoteGroup& alone) {
    for (const CNoteGroup& g : groups) {
        if (&g == &alone || g.strWord != alone.strWord) continue;
        for (const CNoteNumbers& n : g.aNumbers) {
            if (n.bNumbers) return true;
        }
    }
    return false;
}

// The sides of a town that notes name alone (「本通（南）」, 「南郷通（北）」).
constexpr std::string_view kSides[] = {
    "\x93\x8C",  // 東
    "\x90\xBC",  // 西
    "\x93\xEC",  // 南
    "\x96\x6B",  // 北
};

// People write such a side after the chome: 「本通２丁目南５番１０号」, or after a hyphen that
// follows it: 「本通２－北７」 (chome, side, block). The bytes of the rest that the chome and the
// side cover, or 0.
std::size_t SideAfterChome(std::string_view rest, std::string_view word) {
    if (std::find(std::begin(kSides), std::end(kSides), word) == std::end(kSides)) return 0;
    std::size_t pos = 0;
    while (IsNumeralUnit(UnitAt(rest, pos))) pos += 2;
    if (pos == 0) return 0;
    if (rest.substr(pos).starts_with(word::kChome))
        pos += word::kChome.size();
    else if (rest.substr(pos).starts_with(word::kDash))
        pos += word::kDash.size();
    else
        return 0;
    return rest.substr(pos).starts_with(word) ? pos + word.size() : 0;
}

}  // namespace

CNotationFit FitNotation(std::string_view cond, std::string_view rest) {
    return FitNoteGroups(ReadNoteGroups(cond), rest);
}

CNotationFit FitNoteGroups(const std::vector<CNoteGroup>& groups, std::string_view rest) {
    CNotationFit fit;
    fit.bWordListOfEmptyRest = rest.empty() && !groups.empty() && !groups.front().strWord.empty();
    for (const CNoteGroup& g : groups) {
        std::size_t covered = 0;
        bool exact = true;
        if (!g.strWord.empty()) {
            const NameMatch word = MatchNameAtStart(rest, g.strWord);
            covered = word ? word.nTextBytes : SideAfterChome(rest, g.strWord);
            if (covered == 0) continue;
            exact = !word || word.bExact;
        }
        if (!g.strQualifier.empty()) {
            const NameMatch qualifier = MatchNameAtStart(rest.substr(covered), g.strQualifier);
            if (!qualifier) continue;
            covered += qualifier.nTextBytes;
            exact = exact && qualifier.bExact;
        }
        if (fit.bFits && (covered < fit.nWordCovered ||
                          (covered == fit.nWordCovered && (fit.bWordExact || !exact)))) {
            continue;
        }
        const std::string_view after = rest.substr(covered);
        // A word listed both alone and with numbers (「御前通今出川上る、御前通今出川上る１丁目」)
        // alone means the place without a number after it.
        if (g.aNumbers.empty() && !g.bAnything && g.strQualifier.empty() &&
            BeginsWithNumeral(after) && HasNumberedSibling(groups, g)) {
            continue;
        }
        bool bNumbers = false;
        bool fits = g.aNumbers.empty() || g.bAnything;
        for (std::size_t i = 0; !fits && i < g.aNumbers.size(); ++i) {
            fits = NumbersHold(g.aNumbers[i], after);
            bNumbers = fits;
        }
        if (!fits) continue;
        fit.bFits = true;
        fit.bNumberDecided = bNumbers;
        fit.nWordCovered = covered;
        fit.bWordExact = exact;
    }
    return fit;
}

namespace {

// The conditions of the list in turn, until the rest's numbers satisfy one; a list that excludes
// holds when none is satisfied.
bool ConditionListHolds(const CConditionList& list, std::string_view rest) {
    bool bSatisfied = false;
    for (const CCondition& cond : list.aConditions) {
        bSatisfied = ConditionMet(cond.aRanges, cond.nKind, rest);
        if (bSatisfied) break;
    }
    return bSatisfied != list.bExcluding;
}

}  // namespace

bool NumbersHold(const CNoteNumbers& numbers, std::string_view rest) {
    if (numbers.bNumbers && !ConditionListHolds(numbers.condition, rest)) return false;
    for (const CConditionList& restrict : numbers.aRestrictConditions) {
        if (!ConditionListHolds(restrict, rest)) return false;
    }
    return true;
}
