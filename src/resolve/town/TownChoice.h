// The choice of one town record for an address rest (the text after the municipality).
//
// Every record of the municipality that fits the rest becomes a candidate that says what it
// matched: how many bytes of the rest its town name covers, whether spelt exactly, and what its
// note made of the rest (its `fit`). One ranking, RanksAbove, then picks the answer; it is the
// only place where the order of preference is written.
#pragma once

#include <cstddef>
#include <cstdint>

// What made a record a candidate. Within the same town name a higher value wins; the values up to
// FIT_NOTE_BEGINS answer for the municipality as a whole and lose to every town.
enum TownFit : std::int32_t {
    FIT_NONE = 0,
    FIT_CATCH_ALL,  // the municipality's first empty-town record ("以下に掲載がない場合")
    FIT_NEXT_BANCHI,  // a later empty-town record: a banchi follows the municipality name
    FIT_NOTE_BEGINS,  // the town name is left out and the record's note word begins the rest
    FIT_MUNICIPALITY_NUMBER,  // an empty-town record whose note's numbers the rest satisfies
    // Town level.
    FIT_WORD_NOTE_EMPTY,   // the town name ends the address and the record's note is a word list
    FIT_NOTE_UNREPEATED,   // the town's records share one code and the address does not repeat
                           // their notes (「西島町（西島）」 for 「西島町１丁目」)
    FIT_EXCEPT_BUILDINGS,  // 「次のビルを除く」: the town without its buildings
    FIT_SONOTA,            // 「その他」: what the town's other records leave
    FIT_WHOLE_BUILDING,  // 「地階・階層不明」: a building with no floor, or one it does not list
    FIT_PLAIN,           // a town record without a note
    FIT_NOTE_WORD,    // a place word of the note begins the rest after the town name
    FIT_NOTE_NUMBER,  // the note's numbers hold the rest's numbers
    FIT_FLOOR,        // a building's floor record
};

struct CTownCandidate {
    int nRecord = -1;              // index into the municipality's records
    std::size_t nTownCovered = 0;  // bytes of the rest covered by the town name
    std::size_t nNoteCovered = 0;  // bytes after the town name covered by a word of the note
    // Where the text after the town name begins in the rest (the address display number is read
    // from there); 0 when no town name stands in the rest.
    std::size_t nTownEnd = 0;
    bool bExact = false;  // the town name is spelt in the rest byte for byte
    TownFit fit = FIT_NONE;

    bool Found() const { return nRecord >= 0; }
    bool IsTownLevel() const { return fit >= FIT_WORD_NOTE_EMPTY; }
    std::size_t Covered() const { return nTownCovered + nNoteCovered; }
};

// The order of preference: a town over the municipality as a whole; of towns, the one whose name
// and note word together cover more of the address, then the exact spelling over a tolerant one,
// then the longer town name (a town of its own over a word of another town's note), then what the
// note decided (FIT_…, higher first); last, file order.
bool RanksAbove(const CTownCandidate& a, const CTownCandidate& b);

// The fit's name in traces ("floor", "note numbers", "catch-all", …).
const char* TownFitName(TownFit fit);

// The match level (MATCH_…) that an answer by this candidate reaches.
std::int32_t MatchLevelOf(const CTownCandidate& candidate);
