// What one town record of a municipality makes of an address rest (the text after the
// municipality name, in comparison form): the record's kind decides who answers, a range town, a
// record of the municipality itself, or a town record and its note. TownChooser.h ranks the
// candidates of a run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "dictionary/Records.h"
#include "resolve/town/TownChoice.h"
#include "resolve/town/TownIndex.h"
#include "text/NameMatch.h"

// The run of records being ranked and what its records read beside the rest: the run's shared
// index, which keeps their notes read, and in a ward of 京都市 the street designation read before
// the town.
struct CRunView {
    std::span<const CDetail> records;
    const CTownIndex* pIndex = nullptr;  // null without an image
    bool bStreetWard = false;            // a ward of 京都市
    std::string_view street;             // the street designation, "" when none was read
};

// What a run of records with one town name makes of the rest, worked out once per run.
struct CTownFacts {
    const std::string* pTown = nullptr;
    int nTown = -1;               // its first record in the run's index; -1 without one
    int nRestClass = kAnyClass;   // FirstCharClass of the rest
    bool bRange = false;          // the town name is itself a condition
    NameMatch match;              // how the town name stands at the start of the rest
    std::size_t nEnd = 0;         // where the rest after the town begins
    std::size_t nTownEnd = 0;     // where the text after the town name begins (CTownCandidate)
    bool bBuildingTried = false;  // the building was looked for later in the rest
    int nFloor = 0;               // the floor the rest after the town names (ReadAddressFloor)
    bool bFloorRead = false;      // and whether it has been read
};

// The facts of record k's town name for `rest`, the first record of its run of one town name.
CTownFacts TownFactsOf(const CRunView& run, int k, const std::string& rest, int restClass);

// What record k of the run makes of the rest; fit FIT_NONE when it does not fit. bCatchAllSeen:
// an earlier record of the municipality was its catch-all.
CTownCandidate RecordCandidate(const CRunView& run, int k, const std::string& rest,
                               bool bCatchAllSeen, CTownFacts& facts);
