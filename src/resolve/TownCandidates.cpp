// Gathering the candidates of one municipality's town records for an address rest: what each
// record makes of the rest (resolve/TownChoice.h ranks them).
#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/MbString.h"
#include "resolve/AddressResolver.h"
#include "resolve/FloorReader.h"
#include "resolve/KyotoStreets.h"
#include "resolve/NotationMatcher.h"
#include "resolve/RangeTests.h"
#include "resolve/TownChoice.h"
#include "resolve/TownIndex.h"
#include "text/NameMatch.h"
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
// first character unless the classes agree (resolve/TownIndex.h). Saves comparing the note of a
// record that the index brought in for its town.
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

}  // namespace

const CImageTownIndexes* CAddressResolver::TownIndexesFor(const CDictionaryStore& dic) {
    if (m_pTownIndexStore == &dic && m_dwTownIndexGeneration == dic.m_dwIndexGeneration) {
        return m_pTownIndexes;
    }
    const CDictionaryImage* image = dic.Image();
    m_pTownIndexes = image ? &image->Derived<CImageTownIndexes>(
                                 [] { return std::make_shared<const CImageTownIndexes>(); })
                           : nullptr;
    m_pTownIndexStore = &dic;
    m_dwTownIndexGeneration = dic.m_dwIndexGeneration;
    return m_pTownIndexes;
}

CTownCandidate CAddressResolver::ChooseTownIn(CDictionaryStore& dic, int j,
                                              const std::string& rest) {
    const int count = dic.LoadDetails(j);
    const CImageTownIndexes* indexes = TownIndexesFor(dic);
    m_pRunIndex =
        indexes && j >= 0 && j < kMunicipalityCapacity ? &indexes->For(dic, j, count) : nullptr;
    m_runDetails = dic.m_details.first(
        m_pRunIndex ? std::min(static_cast<std::size_t>(count), dic.m_details.size()) : 0);
    const int cls = FirstCharClass(rest);
    CTownCandidate best;
    if (cls == kAnyClass || !m_pRunIndex) {
        best = ChooseTown(dic, count, rest);
    } else {
        m_aExamined.clear();
        m_pRunIndex->RecordsFor(cls, m_aExamined);
        best = ChooseAmong(dic, m_aExamined.data(), m_aExamined.size(), rest);
    }
    // The run's notes are kept only while it is ranked: the image may go with the next dictionary.
    m_pRunIndex = nullptr;
    m_runDetails = {};
    return best;
}

CTownCandidate CAddressResolver::ChooseTown(CDictionaryStore& dic, int count,
                                            const std::string& rest) {
    const int cls = FirstCharClass(rest);
    const std::string_view unit = std::string_view(rest).substr(0, 2);
    const bool bAlone = IsAloneInClass(unit);
    m_aExamined.clear();
    for (int k = 0; k < count; ++k) {
        if (MayFit(dic.m_details[k], cls, unit, bAlone)) m_aExamined.push_back(k);
    }
    return ChooseAmong(dic, m_aExamined.data(), m_aExamined.size(), rest);
}

// Ranks the candidates of the records named, which are in file order.
CTownCandidate CAddressResolver::ChooseAmong(CDictionaryStore& dic, const int* records,
                                             std::size_t n, const std::string& rest) {
    CTownCandidate best;
    bool bCatchAllSeen = false;
    const int restClass = FirstCharClass(rest);
    CTownFacts facts;
    for (std::size_t i = 0; i < n; ++i) {
        const CDetail& record = dic.m_details[records[i]];
        // Runs of records share their town name (a building's floors): compare it once per run.
        const int town = m_pRunIndex ? m_pRunIndex->TownOf(records[i]) : -1;
        if (!facts.pTown || (town >= 0 ? town != facts.nTown : *facts.pTown != record.m_strTown)) {
            facts = CTownFacts{};
            facts.pTown = &record.m_strTown;
            facts.nTown = town;
            facts.nRestClass = restClass;
            facts.bRange = IsRangeTown(record.m_strTown);
            if (!record.m_strTown.empty()) facts.match = MatchTownName(rest, record.m_strTown);
            facts.nEnd = facts.nTownEnd = facts.match.nTextBytes;
        }
        CTownCandidate c = RecordCandidate(record, rest, bCatchAllSeen, facts);
        if (record.m_strTown.empty()) bCatchAllSeen = true;
        if (c.fit == FIT_NONE) {
            // A record of the town whose note the rest does not meet: shown, so a note that is
            // misread does not go unseen.
            if (m_pTrace && facts.match && !record.m_strNote.empty() &&
                ReadFloorNote(record.m_strNote) == 0) {
                Trace([&] {
                    return "  record [" + record.m_strTown + "](" + record.m_strNote + ") " +
                           FormatPostCode(record.m_strCode) + ": the note does not hold";
                });
            }
            continue;
        }
        c.nRecord = records[i];
        if (m_pTrace) TraceCandidate(record, c);
        if (RanksAbove(c, best)) best = c;
    }
    return best;
}

void CAddressResolver::TraceCandidate(const CDetail& record, const CTownCandidate& c) {
    Trace([&] {
        return "  record [" + record.m_strTown + "](" + record.m_strNote + ") " +
               FormatPostCode(record.m_strCode) + ": " + TownFitName(c.fit) + ", covers " +
               std::to_string(c.nTownCovered) + "+" + std::to_string(c.nNoteCovered) +
               (c.bExact ? " exactly" : "");
    });
}

CNotationFit CAddressResolver::FitNotation(const std::string& cond, const std::string& rest,
                                           const CDetail& record) {
    std::vector<CNoteGroup> read;
    return FitNoteGroups(NoteGroupsOf(cond, record, read), rest);
}

const std::vector<CNoteGroup>& CAddressResolver::NoteGroupsOf(const std::string& cond,
                                                              const CDetail& record,
                                                              std::vector<CNoteGroup>& read) const {
    const bool bNote = &cond == &record.m_strNote, bTown = &cond == &record.m_strTown;
    if (m_pRunIndex && (bNote || bTown)) {
        const auto less = std::less<const CDetail*>();
        const CDetail* first = m_runDetails.data();
        if (!less(&record, first) && less(&record, first + m_runDetails.size())) {
            return m_pRunIndex->NoteGroups(static_cast<int>(&record - first), bTown, cond);
        }
    }
    read = ReadNoteGroups(cond);
    return read;
}

// What one record makes of the rest; fit FIT_NONE when it does not fit. The record's kind decides
// who answers: a range town, a record of the municipality itself, or a town record and its note.
CTownCandidate CAddressResolver::RecordCandidate(const CDetail& record, const std::string& rest,
                                                 bool bCatchAllSeen, CTownFacts& facts) {
    if (facts.bRange) return RangeTownCandidate(record, rest);
    if (record.m_strTown.empty()) return MunicipalityCandidate(record, rest, bCatchAllSeen);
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
    const CNoteAnswer note = NoteAnswer(record, rest.substr(facts.nEnd), facts);
    c.fit = note.fit;
    c.nNoteCovered = note.nNoteCovered;
    c.bExact = c.bExact && note.bWordExact;
    return c;
}

// A record without a town name: the municipality's catch-all, the one for a banchi right after the
// municipality name, or one whose note the rest meets.
CTownCandidate CAddressResolver::MunicipalityCandidate(const CDetail& record,
                                                       const std::string& rest,
                                                       bool bCatchAllSeen) {
    CTownCandidate c;
    if (!record.m_strNote.empty()) {
        // 「琴平町の次に１～４２６番地がくる場合」: the numbers must follow the municipality
        // name itself, not a town name that the dictionary does not know.
        const CNotationFit fit = FitNotation(record.m_strNote, rest, record);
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

// A building written after the house numbers: 「赤坂５－２－２０赤坂Ｂｉｚタワー１Ｆ」. Looked for
// once per run of a building's records, when the rest does not begin with its name.
void CAddressResolver::LookForBuildingLater(const CDetail& record, const std::string& rest,
                                            CTownFacts& facts) {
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

// What the note of a record whose town the rest names makes of townRest, the rest after the town:
// the notes whose text alone fixes the fit first, then by the note's form.
CNoteAnswer CAddressResolver::NoteAnswer(const CDetail& record, const std::string& townRest,
                                         CTownFacts& facts) {
    const std::string& note = record.m_strNote;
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
    if (m_bStreetWard && StreetNoteFits(note, m_strStreet, townRest))
        return {FIT_NOTE_WORD, m_strStreet.empty() ? StreetDesignationLength(townRest) : 0};
    const CNotationFit fit = FitNotation(note, townRest, record);
    if (fit)
        return {fit.bNumberDecided ? FIT_NOTE_NUMBER : FIT_NOTE_WORD, fit.nWordCovered,
                fit.bWordExact};
    return {fit.bWordListOfEmptyRest ? FIT_WORD_NOTE_EMPTY : FIT_NONE};
}

// The town name of a building is the town's name and the building's (「中央」 and 「アエル」 in
// 「中央アエル」). People write the building after the house numbers, and where the building's
// name repeats the town's (「赤坂赤坂Ｂｉｚタワー」) they write the town once. So: the rest begins
// with the town part (two characters or more that the name and the rest share), and the building
// part stands later in the rest, or right at its start.
CBuildingMatch CAddressResolver::MatchBuildingLater(const std::string& town,
                                                    const std::string& rest) {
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

// A town name that is itself a condition (「左草１地割～左草６地割」, 「梅郷１～６丁目」).
CTownCandidate CAddressResolver::RangeTownCandidate(const CDetail& record,
                                                    const std::string& rest) {
    CTownCandidate c;
    const std::string& town = record.m_strTown;
    const std::string& note = record.m_strNote;
    if (Contains(town, word::kChiwari)) {
        if (const CNotationFit townFit = FitNotation(town, rest, record)) {
            c.fit = FIT_NOTE_NUMBER;
            c.nTownCovered = townFit.nWordCovered;
            // Each 地割 of the range is a town name of its own (「左草３地割」).
            c.nTownEnd = ChiwariEnd(rest, townFit.nWordCovered);
        } else if (const CNotationFit noteFit = FitNotation(note, rest, record)) {
            c.fit = noteFit.bNumberDecided ? FIT_NOTE_NUMBER : FIT_NOTE_WORD;
            c.nNoteCovered = noteFit.nWordCovered;
        }
        return c;
    }
    const CNotationFit townFit = FitNotation(town, rest, record);
    if (!townFit) return c;
    const std::size_t covered = townFit.nWordCovered;
    if (!FitNotation(note, rest, record)) return c;
    c.fit = FIT_NOTE_NUMBER;
    c.nTownCovered = covered;
    c.nTownEnd = covered;  // the numbers of a chome range are house numbers
    return c;
}
