// How far a resolution matched the address, and the level's name as hosts show it.
#pragma once

#include <cstdint>

// From nothing to a building's floor record. Hosts sort by it to find the answers that need a
// person.
enum : std::int32_t {
    MATCH_NONE = 0,
    MATCH_PREFECTURE,    // only the prefecture was found
    MATCH_MUNICIPALITY,  // the code is the municipality's catch-all, or a town's code found past
                         // a part of the head that was set aside (a ward the dictionary lacks)
    MATCH_UNDECIDED,     // the town is known, its code is not: several of its records fit (the
                         // resolution lists them as candidates)
    MATCH_TOWN,          // a town record by its name
    MATCH_NUMBER,        // a note's number condition decided
    MATCH_BUILDING,      // a building's floor record
    MATCH_LEVEL_COUNT    // how many levels there are: counts kept by level index by it
};

// "none", "prefecture", "municipality", "undecided", "town", "number", "building"; "" for a value
// out of range.
const char* MatchLevelName(std::int32_t nLevel);
