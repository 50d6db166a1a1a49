// The numbers of a town note's entry read for the condition parser: scanned once into tokens, and
// put in the parser's forms as tokens: 「２丁」 is the chome 「２丁目」, a range town's repeated
// word is dropped (「左草１地割～左草６地割」), a 「・」 after 「番地」 lists like 「、」, 「以降」
// at the end is 「以上」, a range open at its end is a lower bound (「２２５９～」 is
// 「２２５９番地以上」), the chome is carried to later items (「２丁目１番１～２３号、２番」) and a
// list's chome word is given to its bare ranges (「３５～３８、４１、４２丁目」).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resolve/notes/ConditionParser.h"

// A full-width digit (０ to ９), one code page 932 character.
inline bool IsFullWidthDigit(std::string_view unit) {
    return unit.size() == 2 && static_cast<unsigned char>(unit[0]) == 0x82 &&
           static_cast<unsigned char>(unit[1]) >= 0x4F &&
           static_cast<unsigned char>(unit[1]) <= 0x58;
}

// A token of a note's numbers: what the parser reads, and the text it stands for in the numbers
// as the parser's forms have them (the forms look at that text: 「１番の一部」 does not end
// with a unit word, though its last token is one).
struct CNoteToken {
    std::string strText;
    std::string strSource;
    bool bWord = false;  // a word the scanner took whole, up to and with a 「、」
};
using NoteTokens = std::vector<CNoteToken>;

// The tokens of `numbers` as the scanner reads them. With `town` (the place word of the numbers,
// or "" for the town itself) the forms of single entries are made as well: all but the carried
// chome and the list's unit.
NoteTokens ScanNumbers(std::string_view numbers, const std::string* town);

// A further entry's numbers after a list's: the two are one list, as though joined by 「、」.
void AppendNumbers(NoteTokens& list, NoteTokens more);

// The list's reading: the chome carried and the list's unit given, then the tokens parsed, an
// exclusion word at the end taken off (「２１３～２３４、２４０を除く」).
CConditionList ReadNumbers(NoteTokens tokens);
