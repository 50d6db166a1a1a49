/*
 * Turns a match level into its text by table lookup.
 */
#include "resolve/MatchLevel.h"

namespace {

// In enum order, since the level itself is the index.
constexpr const char* kMatchLevelNames[MATCH_LEVEL_COUNT] = {
    "none", "prefecture", "municipality", "undecided", "town", "number", "building"};

}  // namespace

const char* MatchLevelName(std::int32_t nLevel) {
    return nLevel >= MATCH_NONE && nLevel < MATCH_LEVEL_COUNT ? kMatchLevelNames[nLevel] : "";
}
