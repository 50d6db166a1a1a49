// What resolving one free-text address gives, as a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resolve/MatchLevel.h"

// A town record that an address leaves possible when it does not decide the code: its code
// ("NNN-NNNN"), town name and note as the dictionary writes them.
struct CAddressCandidate {
    std::string strCode;
    std::string strTown;
    std::string strNote;

    bool operator==(const CAddressCandidate&) const = default;
};

struct CAddressResolution {
    // Prefecture and municipality as the index spells them, as far as they are certain.
    std::string strAddress1;
    // On success: the normalised rest after the municipality, and the code ("NNN-NNNN").
    std::string strAddress2;
    std::string strPostCode;
    std::int32_t nMatchLevel = MATCH_NONE;  // how far it matched
    // Bytes at the start of strAddress2 that the chosen town's name covers: the barcode's address
    // display number is read from the text after them. 0 when no town name was matched.
    std::size_t nTownEnd = 0;
    // The postal code written before the address ("NNN-NNNN"), "" when none was.
    std::string strWrittenCode;
    // The former municipality name read at the head of the address, with its district as the
    // change list writes it (「幡豆郡一色町」); "" when a current name was read.
    std::string strFormer;
    // At MATCH_UNDECIDED: the town's records that the address leaves possible, one per code, in
    // file order (strPostCode is still the one the stated answer gives). Empty otherwise.
    std::vector<CAddressCandidate> aCandidates;
};
