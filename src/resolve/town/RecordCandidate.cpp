// What one record makes of an address rest (resolve/town/RecordCandidate.h).
#include "resolve/town/RecordCandidate.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/MbString.h"
#include "resolve/notes/FloorReader.h"
#include "resolve/notes/NotationMatcher.h"
#include "resolve/notes/RangeTests.h"
#include "resolve/town/KyotoStreets.h"
#include "text/NumeralUnits.h"
#include "text/Words.h"

namespace {

using word::kExceptBuildings;
using word::kWholeBuilding;

// `word` found character by character; the byte search first refuses most texts quickly.
bool Contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos &&
           MbFind(text, word) != std::string_view::npos;
}

// Whether `name` can begin a rest of class `restClass` at all: the name comparison fails at the
// first character unless the classes agree (resolve/town/TownIndex.h). Saves comparing the note of
// a record that the index brought in for its town.
bool MayBegin(int restClass, std::string_view name) {
    if (restClass == kAnyClass) return true;
    const int nameClass = FirstCharClass(name);
    return nameClass == restClass || nameClass == kAnyClass;
}

// Where 「３９地割」 or 「第三十九地割」 at `at` ends in the rest; `at` when it does not stand
// there.
std::size_t ChiwariEnd(std::string_view rest, std::size_t at) {
    std::size_t pos = at;
    if (UnitAt(rest, pos) == word::kDai) pos += 2;
    const std::size_t digits = pos;
    while (IsNumeralUnit(UnitAt(rest, pos))) pos += 2;
    if (pos == digits || rest.substr(pos, word::kChiwari.size()) != word::kChiwari) return at;
    return pos + word::kChiwari.size();
}

// Where the 地割 number (「１」 of 「種市第１地割」) begins in the first `end` bytes of the rest,
// else `end`. A town whose name lists or spans several 地割 under one code keeps the number in
// the barcode's display number, where it tells the delivery points apart.
std::size_t ChiwariNumberStart(std::string_view rest, std::size_t end) {
    for (std::size_t pos = 0; pos + 1 < end; pos += 2) {
        if (IsNumeralUnit(UnitAt(rest, pos))) return pos;
        if (UnitAt(rest, pos) == word::kDai && IsNumeralUnit(UnitAt(rest, pos + 2))) return pos;
    }
    return end;
}

// MatchBuildingLater finds nothing unless the town and the rest share their first two characters
// and the town has two more.
bool MayHoldBuildingLater(std::string_view town, std::string_view rest) {
    constexpr std::size_t kTwoChars = 4;
    return town.size() >= 2 * kTwoChars && rest.size() >= kTwoChars &&
           town.substr(0, kTwoChars) == rest.substr(0, kTwoChars);
}

// How the town name stands at the start of the rest. A town name that lists names
// (「樺沢１６地割、樺沢１７地割」) stands there by the one of them that covers most.
NameMatch MatchTownName(std::string_view rest, std::string_view town) {
    NameMatch best = MatchNameAtStart(rest, town);
    if (best || !IsListTown(town)) return best;
    for (std::size_t start = 0; start < town.size();) {
        std::size_t end = start;
        while (end + 1 < town.size() && town.substr(end, 2) != word::kComma) end += 2;
        if (end + 1 >= town.size()) end = town.size();
        const NameMatch m = MatchNameAtStart(rest, town.substr(start, end - start));
        if (m.nTextBytes > best.nTextBytes ||
            (m.nTextBytes == best.nTextBytes && m.bExact && !best.bExact)) {
            best = m;
        }
        start = end + word::kComma.size();
    }
    return best;
}

// Does the rest begin with a chome: 「３丁目」, 「三丁目」, or three numbers 「３－５－２」?
bool BeginsWithChome(std::string_view rest) {
    return IsNumeralUnit(UnitAt(rest, 0)) && ReadAddressNumbers(rest).numbers.nChome != 0;
}

// The notes whose text alone fixes the fit of a record whose town the rest names.
struct CFixedNote {
    std::string_view note;
    TownFit fit;
};
constexpr CFixedNote kFixedNotes[] = {
    {"", FIT_PLAIN},
    {kWholeBuilding, FIT_WHOLE_BUILDING},
    {word::kSonota, FIT_SONOTA},
    {kExceptBuildings, FIT_EXCEPT_BUILDINGS},
};

// A town in two parts: its chomes, and its banchi without a chome. The second part is any other
// number, or a 字 within it (「大字橋本字川端」), so a note that names the number wins over it; an
// address that gives no number is the second part's only when nothing else of the town takes it.
TownFit SplitTownFit(SplitTownPart part, std::string_view townRest) {
    if (part == SPLIT_CHOMES) return BeginsWithChome(townRest) ? FIT_NOTE_NUMBER : FIT_NONE;
    if ((BeginsWithNumeral(townRest) && !BeginsWithChome(townRest)) ||
        PlaceTypeWordLength(townRest) != 0) {
        return FIT_NOTE_WORD;
    }
    return townRest.empty() ? FIT_WORD_NOTE_EMPTY : FIT_NONE;
}

// Where a building's name stands in a rest that does not begin with it (MatchBuildingLater).
struct CBuildingMatch {
    std::size_t nCovered = 0;   // bytes of the rest the town and building parts cover; 0: none
    std::size_t nTownPart = 0;  // bytes at the start of the rest the town part covers
    std::size_t nEnd = 0;       // where the rest after the building's name begins
};

// What the note of a record whose town the rest names makes of the rest after the town.
struct CNoteAnswer {
    TownFit fit = FIT_NONE;
    std::size_t nNoteCovered = 0;  // bytes after the town name a word of the note covers
    bool bWordExact = true;        // that word is spelt byte for byte
};

// Which text of a record a condition is: its note, or its town name when that holds a range.
enum RecordText : bool { NOTE = false, TOWN = true };

// How `rest` falls under the note (or range town) of record k: its groups as the run's index keeps
// them read, else read now.
CNotationFit FitNotation(const CRunView& run, int k, RecordText which, const std::string& rest) {
    const CDetail& record = run.records[k];
    const std::string& text = which == TOWN ? record.m_strTown : record.m_strNote;
    if (run.pIndex) return FitNoteGroups(run.pIndex->NoteGroups(k, which == TOWN, text), rest);
    return FitNoteGroups(ReadNoteGroups(text), rest);
}

// The town name of a building is the town's name and the building's (「中央」 and 「アエル」 in
// 「中央アエル」). People write the building after the house numbers, and where the building's
// name repeats the town's (「赤坂赤坂Ｂｉｚタワー」) they write the town once. So: the rest begins
// with the town part (two characters or more that the name and the rest share), and the building
// part stands later in the rest, or right at its start.
CBuildingMatch MatchBuildingLater(const std::string& town, const std::string& rest) {
    CBuildingMatch b;
    std::size_t shared = 0;
    while (shared + 1 < town.size() && shared + 1 < rest.size() &&
           town.compare(shared, 2, rest, shared, 2) == 0) {
        shared += 2;
    }
    constexpr std::size_t kMinPart = 4;  // two characters each
    if (shared < kMinPart || town.size() - shared < kMinPart) return b;
    const std::string_view building = std::string_view(town).substr(shared);
    for (std::size_t at = 0; at + building.size() <= rest.size(); at += 2) {
        const NameMatch m = MatchNameAtStart(std::string_view(rest).substr(at), building);
        if (!m) continue;
        b.nCovered = shared + m.nTextBytes;
        b.nTownPart = shared;
        b.nEnd = at + m.nTextBytes;
        break;
    }
    return b;
}

// A building written after the house numbers: 「赤坂５－２－２０赤坂Ｂｉｚタワー１Ｆ」. Looked for
// once per run of a building's records, when the rest does not begin with its name.
void LookForBuildingLater(const CDetail& record, const std::string& rest, CTownFacts& facts) {
    const std::string& note = record.m_strNote;
    if (!MayHoldBuildingLater(record.m_strTown, rest) ||
        !(note == kWholeBuilding || ReadFloorNote(note) != 0)) {
        return;
    }
    facts.bBuildingTried = true;
    const CBuildingMatch b = MatchBuildingLater(record.m_strTown, rest);
    if (b.nCovered != 0) {
        facts.match.nTextBytes = b.nCovered;
        facts.nEnd = b.nEnd;
        facts.nTownEnd = b.nTownPart;  // the house numbers come before the building
    }
}

// A town name that is itself a condition (「左草１地割～左草６地割」, 「梅郷１～６丁目」).
CTownCandidate RangeTownCandidate(const CRunView& run, int k, const std::string& rest) {
    const CDetail& record = run.records[k];
    CTownCandidate c;
    const std::string& town = record.m_strTown;
    if (Contains(town, word::kChiwari)) {
        if (const CNotationFit townFit = FitNotation(run, k, TOWN, rest)) {
            c.fit = FIT_NOTE_NUMBER;
            c.nTownCovered = townFit.nWordCovered;
            // The range's 地割 are one code: the number written stays in the display number.
            c.nTownEnd = ChiwariNumberStart(rest, ChiwariEnd(rest, townFit.nWordCovered));
        } else if (const CNotationFit noteFit = FitNotation(run, k, NOTE, rest)) {
            c.fit = noteFit.bNumberDecided ? FIT_NOTE_NUMBER : FIT_NOTE_WORD;
            c.nNoteCovered = noteFit.nWordCovered;
        }
        return c;
    }
    const CNotationFit townFit = FitNotation(run, k, TOWN, rest);
    if (!townFit) return c;
    const std::size_t covered = townFit.nWordCovered;
    if (!FitNotation(run, k, NOTE, rest)) return c;
    c.fit = FIT_NOTE_NUMBER;
    c.nTownCovered = covered;
    c.nTownEnd = covered;  // the numbers of a chome range are house numbers
    return c;
}

// A record without a town name: the municipality's catch-all, the one for a banchi right after the
// municipality name, or one whose note the rest meets.
CTownCandidate MunicipalityCandidate(const CRunView& run, int k, const std::string& rest,
                                     bool bCatchAllSeen) {
    const CDetail& record = run.records[k];
    CTownCandidate c;
    if (!record.m_strNote.empty()) {
        // 「琴平町の次に１～４２６番地がくる場合」: the numbers must follow the municipality
        // name itself, not a town name that the dictionary does not know.
        const CNotationFit fit = FitNotation(run, k, NOTE, rest);
        if (fit && (!fit.bNumberDecided || BeginsWithNumeral(rest))) {
            c.fit = fit.bNumberDecided ? FIT_MUNICIPALITY_NUMBER : FIT_NOTE_BEGINS;
            c.nNoteCovered = fit.nWordCovered;
        }
    } else if (!bCatchAllSeen) {
        c.fit = FIT_CATCH_ALL;
    } else if (BeginsWithNumeral(rest)) {
        c.fit = FIT_NEXT_BANCHI;
    }
    return c;
}

// What the note of a record whose town the rest names makes of townRest, the rest after the town:
// the notes whose text alone fixes the fit first, then by the note's form.
CNoteAnswer NoteAnswer(const CRunView& run, int k, const std::string& townRest, CTownFacts& facts) {
    const std::string& note = run.records[k].m_strNote;
    for (const CFixedNote& fixed : kFixedNotes) {
        if (note == fixed.note) return {fixed.fit};
    }
    if (const int floor = ReadFloorNote(note); floor != 0) {
        if (!facts.bFloorRead) {
            facts.nFloor = ReadAddressFloor(townRest);
            facts.bFloorRead = true;
        }
        return {facts.nFloor == floor ? FIT_FLOOR : FIT_NONE};
    }
    if (const SplitTownPart part = ReadSplitTownNote(note); part != SPLIT_NONE)
        return {SplitTownFit(part, townRest)};
    if (run.bStreetWard && StreetNoteFits(note, run.street, townRest))
        return {FIT_NOTE_WORD, run.street.empty() ? StreetDesignationLength(townRest) : 0};
    const CNotationFit fit = FitNotation(run, k, NOTE, townRest);
    if (fit)
        return {fit.bNumberDecided ? FIT_NOTE_NUMBER : FIT_NOTE_WORD, fit.nWordCovered,
                fit.bWordExact};
    return {fit.bWordListOfEmptyRest ? FIT_WORD_NOTE_EMPTY : FIT_NONE};
}

}  // namespace

CTownFacts TownFactsOf(const CRunView& run, int k, const std::string& rest, int restClass) {
    const CDetail& record = run.records[k];
    CTownFacts facts;
    facts.pTown = &record.m_strTown;
    facts.nTown = run.pIndex ? run.pIndex->TownOf(k) : -1;
    facts.nRestClass = restClass;
    facts.bRange = IsRangeTown(record.m_strTown);
    if (!record.m_strTown.empty()) facts.match = MatchTownName(rest, record.m_strTown);
    facts.nEnd = facts.nTownEnd = facts.match.nTextBytes;
    // 「穴明２２地割、穴明２３地割」: one code for each 地割 listed, so its number stays.
    if (IsListTown(record.m_strTown) && Contains(record.m_strTown, word::kChiwari))
        facts.nTownEnd = ChiwariNumberStart(rest, facts.nTownEnd);
    return facts;
}

// What one record makes of the rest; fit FIT_NONE when it does not fit. The record's kind decides
// who answers: a range town, a record of the municipality itself, or a town record and its note.
CTownCandidate RecordCandidate(const CRunView& run, int k, const std::string& rest,
                               bool bCatchAllSeen, CTownFacts& facts) {
    const CDetail& record = run.records[k];
    if (facts.bRange) return RangeTownCandidate(run, k, rest);
    if (record.m_strTown.empty()) return MunicipalityCandidate(run, k, rest, bCatchAllSeen);
    if (!facts.match && !facts.bBuildingTried) LookForBuildingLater(record, rest, facts);
    CTownCandidate c;
    const NameMatch& townMatch = facts.match;
    if (!townMatch) {
        if (MayBegin(facts.nRestClass, record.m_strNote) &&
            MatchNameAtStart(rest, record.m_strNote)) {
            c.fit = FIT_NOTE_BEGINS;
        }
        return c;
    }
    c.nTownCovered = townMatch.nTextBytes;
    c.nTownEnd = facts.nTownEnd;
    c.bExact = townMatch.bExact;
    const CNoteAnswer note = NoteAnswer(run, k, rest.substr(facts.nEnd), facts);
    c.fit = note.fit;
    c.nNoteCovered = note.nNoteCovered;
    c.bExact = c.bExact && note.bWordExact;
    return c;
}
