// IsNumeralStart of a single character, answered from a table built once from IsNumeralStart
// itself: the scanner, the parser and the range tests ask it for nearly every character they
// look at.
#pragma once

#include <string_view>

#include "text/Numerals.h"

// True exactly when IsNumeralStart(unit) is, for a unit of at most two bytes.
bool IsNumeralUnit(std::string_view unit);

// IsNumeralStart(text), answered at once when the first character is no numeral.
inline bool BeginsWithNumeral(std::string_view text) {
    return IsNumeralUnit(UnitAt(text, 0)) && IsNumeralStart(text);
}
