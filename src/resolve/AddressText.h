// The address being resolved, as its normalised text and the comparison form the steps read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "resolve/AddressResolution.h"
#include "resolve/town/TownChooser.h"
#include "text/Normalize.h"

struct CAddressText {
    std::string strText;         // normalised (NormalizeAddressText), pasted parts set aside
    std::string strCompare;      // its comparison form (FoldForComparison)
    std::vector<FoldGap> aGaps;  // where the comparison form left bytes of strText out
};

// Fills the answer from `choice`, the chooser's last choice, for a rest that was `put`
// (putCompared bytes in comparison form) followed by the comparison text from `from`:
// strAddress2 is `put` and the normalised text from there. Appends its step to *pTrace when one
// is kept.
void AnswerWith(const CTownChooser& chooser, const CTownCandidate& choice,
                const CAddressText& address, std::size_t from, const std::string& put,
                std::size_t putCompared, CAddressResolution& out, std::string* pTrace);
