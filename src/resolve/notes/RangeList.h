// A parsed numeric condition of a town record's note: a list of (chome, banchi, go) triples and a
// kind that says how an address's own numbers must relate to the list.
#pragma once

#include <cstdint>
#include <vector>

// One number triple; a field that holds 0 is not given. Entries of kind COND_QUOTED_SPAN hold
// chome, lowest banchi, highest banchi (the highest banchi in nGo).
struct RangeEntry {
    std::int32_t nChome = 0;
    std::int32_t nBanchi = 0;
    std::int32_t nGo = 0;

    friend bool operator==(const RangeEntry&, const RangeEntry&) = default;
};

// The entries of one condition in the order the parse adds them.
using RangeList = std::vector<RangeEntry>;

// Condition kinds held in m_nCondKind. The value 5 is not used.
enum : std::int32_t {
    COND_NONE = -1,                    // no numeric condition at the scan position
    COND_ANY_OF = 0,                   // the address equals one of the entries
    COND_AT_LEAST = 1,                 // at or above the first entry
    COND_AT_MOST = 2,                  // at or below the first entry
    COND_RANGE = 3,                    // between the first and the second entry
    COND_NONE_OF = 4,                  // equals none of the entries
    COND_CHOME_RANGE_PLUS_BANCHI = 6,  // whole chomes up to the last, plus a banchi range in it
    COND_EXCEPT_TWO = 7,               // any address but the two entries
    COND_QUOTED_SPAN = 8,              // banchi range in a first chome, the chomes between, a range
                                       // in a last chome
};
