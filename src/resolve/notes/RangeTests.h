// The range tests: an address's own chome, banchi and go numbers, read from the rest after its
// town name, tested against a parsed condition of every kind (resolve/notes/RangeList.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "resolve/notes/RangeList.h"

// The numbers of an address rest as they are written.
struct CAddressNumbers {
    RangeEntry numbers;  // a field that the rest does not give holds 0
    // The first number stood without a unit word (「３－５」, 「３」).
    bool bFirstBare = false;
};

// The chome, banchi and go numbers of an address rest: everything before its first numeral is
// passed over, and only that run of numbers and what follows it count.
CAddressNumbers ReadAddressNumbers(std::string_view rest);

// The numbers of `rest` as they are compared with the condition of entries `e`: against a
// condition led by chomes, numbers written without their words begin with the chome, as people
// write a chome town's addresses (「３－５」 is 3丁目5番, 「３」 is 3丁目).
RangeEntry NumbersAgainst(const RangeList& e, std::string_view rest);

// Do the numbers of `rest` satisfy the condition of entries `e` and kind nKind?
bool ConditionMet(const RangeList& e, std::int32_t nKind, std::string_view rest);
