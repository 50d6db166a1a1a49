// The tolerant comparison that decides whether a name stands at the beginning of a text.
//
// Both strings are code page 932, stepped through in 2-byte units with no lead-byte test (see
// text/Numerals.h). Besides byte equality two units agree when both are one of ヶ ケ ヵ カ が, both
// are の or ノ, or they are a full-width digit and its kanji digit (「１」 and 「一」); two numeral
// units also agree when the numbers that begin there read to the same value (「十二」 and
// 「１２」), and variant characters agree with the form they stand for (text/VariantFolds.h: 「髙」
// and 「高」, 「菟」 and 「莵」). A leading 「大字」 on the subject is skipped.
#pragma once

#include <string_view>

// 0 when `pattern` (matched completely; an empty pattern never matches) does not stand at the
// beginning of `subject`; otherwise the pattern bytes consumed, 2 per unit (its length, rounded up
// to even). A 「大字」 skipped on the subject is not counted.
int MatchAddressName(std::string_view subject, std::string_view pattern);

// The class of units that stand for one another in names: ヶ ケ ヵ カ が answer ケ, の ノ answer
// の, any other unit itself.
int NameUnitClass(int unit);
// Does the unit stand for a unit other than itself in names (one of ヶ ケ ヵ カ が の ノ)?
bool HasNameUnitPeers(int unit);
