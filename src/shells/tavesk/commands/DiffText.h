// The changes between two dictionaries as `tavesk diff` prints them, and their counts, shared by
// `diff` and `update` (which leaves the same text beside each edition).
#pragma once

#include <string>
#include <vector>

#include "io/HostText.h"
#include "lookup/DictionaryDiff.h"

struct CChangeCounts {
    long nAdded = 0;
    long nRemoved = 0;
    long nChanged = 0;
};

// The heading and one tab-separated line a change (change, code, old addresses, new addresses;
// the addresses of one code joined by " / "), in the host encoding.
std::string CodeChangesText(const std::vector<CCodeChange>& changes, TextEncoding encoding);
CChangeCounts CountCodeChanges(const std::vector<CCodeChange>& changes);
