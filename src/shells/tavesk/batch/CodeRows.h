// What `batch --codes` appends to a row whose column holds a postal code: the code as NNN-NNNN,
// the address in its parts with their readings, the kind of the code, an office's name, and how
// many addresses the code has; one set of values for each of them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "host/ControlHost.h"

inline constexpr const char* kCodeFieldNames[] = {
    "postcode", "prefecture",      "municipality",      "town",      "kind",
    "office",   "prefecture_kana", "municipality_kana", "town_kana", "towns",
};
constexpr std::size_t kCodeFieldCount = std::size(kCodeFieldNames);

using CodeFields = std::array<std::string, kCodeFieldCount>;  // control text

// The values of every address of a code as typed (control text), in GetAddress's order; none when
// it is no code or holds no address. For a large office or PO box the town is followed by the
// rest of its address. Raises CFileException when the data file cannot be read.
std::vector<CodeFields> CodeFieldRows(CControlHost& host, const std::string& typed);
