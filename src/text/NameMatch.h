// How a dictionary name stands at the beginning of an address text, for choosing among the town
// names of a municipality: how many bytes of the text it covers, and whether it is spelt there
// byte for byte.
//
// Both strings are code page 932, stepped through in 2-byte units with no lead-byte test. Two
// units agree as in MatchAddressName (equal; ヶ ケ ヵ カ が; の ノ; a full-width digit and its
// kanji digit) and also when they are the same Latin letter in either case. A run of numerals is
// compared by its value as a whole, so 「北二十四条」 and 「北２４条」 cover each other although
// their lengths differ.
//
// 「大字」, 「小字」 and 「字」 are place-type words, not parts of a name: one at the start of
// the text (「大字浪岡」, 「字才天」 before a note word) and one at any joint of the name
// (「常呂町字常呂」 for 「常呂町常呂」, 「浪岡大字浪岡」) is skipped and counted as covered. The
// word before the name leaves its spelling exact; one inside it does not.
#pragma once

#include <cstddef>
#include <string_view>

struct NameMatch {
    std::size_t nTextBytes = 0;  // bytes of the text the name covers; 0 when it does not begin it
    bool bExact = false;         // the name stands there byte for byte

    explicit operator bool() const { return nTextBytes != 0; }
};

// An empty name never matches.
NameMatch MatchNameAtStart(std::string_view text, std::string_view name);

// The bytes of the place-type word (大字, 小字, 字) that begins `text`; 0 when none does.
std::size_t PlaceTypeWordLength(std::string_view text);
