// The ranking that chooses among the candidates of a municipality's town records.
#include "resolve/town/TownChoice.h"

#include "resolve/MatchLevel.h"

namespace {

// Indexed by the value of TownFit, so the names must keep the enum's order, from FIT_NONE (0) to
// FIT_FLOOR (13).
constexpr const char* kFitNames[] = {
    "none",
    "catch-all",
    "banchi after the municipality",
    "note begins the rest",
    "municipality numbers",
    "word note, nothing after the town",
    "the town's one code, its note not repeated",
    "except buildings",
    "sonota",
    "whole building",
    "town",
    "note word",
    "note numbers",
    "floor",
};

}  // namespace

bool RanksAbove(const CTownCandidate& a, const CTownCandidate& b) {
    // A default candidate, with nRecord -1, loses to any found one, so a search can start from an
    // empty best.
    if (a.Found() != b.Found()) return a.Found();
    if (a.IsTownLevel() != b.IsTownLevel()) return a.IsTownLevel();
    if (a.Covered() != b.Covered()) return a.Covered() > b.Covered();
    if (a.bExact != b.bExact) return a.bExact;
    // Reached only on equal totals: a town of 8 bytes without a note word beats a town of 4 with a
    // note word of 4.
    if (a.nTownCovered != b.nTownCovered) return a.nTownCovered > b.nTownCovered;
    if (a.fit != b.fit) return a.fit > b.fit;
    return a.nRecord < b.nRecord;
}

const char* TownFitName(TownFit fit) {
    return fit >= FIT_NONE && fit <= FIT_FLOOR ? kFitNames[fit] : "";
}

std::int32_t MatchLevelOf(const CTownCandidate& candidate) {
    switch (candidate.fit) {
        case FIT_NONE:
            return MATCH_NONE;
        case FIT_CATCH_ALL:
        case FIT_NEXT_BANCHI:
        case FIT_NOTE_BEGINS:
            return MATCH_MUNICIPALITY;
        // Number level even though IsTownLevel() is false for this fit.
        case FIT_MUNICIPALITY_NUMBER:
        case FIT_NOTE_NUMBER:
            return MATCH_NUMBER;
        case FIT_FLOOR:
            return MATCH_BUILDING;
        // The remaining town-level fits; a fit newly added to the enum also lands here unless
        // given its own case.
        default:
            return MATCH_TOWN;
    }
}
