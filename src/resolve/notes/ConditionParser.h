// The condition parser: one numeric condition of a town record's note (「１～５番地」,
// 「３丁目１番～２８２番」, 「１２－３、１５－１を除く」), read token by token from the condition
// scanner, becomes the list of number triples and the kind that says how an address's own numbers
// must relate to it (resolve/notes/RangeList.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resolve/notes/RangeList.h"
#include "text/ConditionScanner.h"

struct CCondition {
    RangeList aRanges;
    std::int32_t nKind = COND_NONE;  // COND_NONE when the scanner's token is no numeral
};

// Reads one condition from the scanner's current token, leaving the scanner on the first token
// the condition did not consume (a list handed on starts again at its 「、」). The entries are
// built in `buffer`'s storage, so a caller that parses many conditions allocates once.
CCondition ParseCondition(CConditionScanner& scanner, RangeList buffer = {});

// A note's condition text read whole: its conditions in order, any of which may hold, or none of
// which when the text ends in 「を除く」 or 「以外」 (「２１３～２３４、２４０を除く」). Where no
// condition can be read the reading goes on after the next 「、」, so that a form the parser does
// not know hides only its own item.
struct CConditionList {
    std::vector<CCondition> aConditions;
    bool bExcluding = false;
};
CConditionList ReadConditionList(std::string_view text);
// The same over tokens already read and put in the parser's forms, the exclusion word taken off.
CConditionList ReadConditionList(std::vector<std::string> tokens, bool bExcluding);
