// Finding names in the index as the lookups do: a prefecture or municipality name that begins a
// text (compared as addresses are, text/AddressCompare.h), and the municipality that a name of the
// prefix table lists.
#pragma once

#include <cstddef>
#include <string_view>

#include "dictionary/Records.h"

// The first prefecture of the index whose name stands at the beginning of `text`, or -1.
int FindPrefecture(const CHeader& header, std::string_view text);
// The first municipality of prefecture i whose index name stands at the beginning of `text`, or -1.
int FindMunicipalityAtStart(const CHeader& header, int i, std::string_view text);

// The prefecture and municipality entries that a name of the prefix table finds in the index, as
// GetAddress finds them: the first prefecture whose name begins the listed name, then its first
// municipality whose name begins with the listed rest. False when either is missing.
bool FindListedMunicipality(const CHeader& header, std::string_view name, int& prefecture,
                            int& municipality);

// Where the name that begins at `start` of a prefix-table entry ends: its "|", or npos.
std::size_t NextListSeparator(std::string_view list, std::size_t start);

// Calls f(name) for each name of a prefix-table entry in order, up to an empty name or until f
// answers false.
template <class F>
void ForEachListedName(std::string_view list, F&& f) {
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t bar = NextListSeparator(list, start);
        const std::size_t end = bar == std::string_view::npos ? list.size() : bar;
        const std::string_view name = list.substr(start, end - start);
        if (name.empty()) break;  // an empty name ends the list
        if (!f(name)) break;
        start = end + 1;
    }
}
