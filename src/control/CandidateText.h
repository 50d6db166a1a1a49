// The candidates of an undecided resolution as one host string (szCandidates): each
// "NNN-NNNN town（note）", the note's brackets left out when it has none, joined by "," as the
// control's other lists are. Names and notes of the dictionary hold no "," and no space, so the
// string splits back into its parts.
#pragma once

#include <string>
#include <vector>

#include "resolve/AddressResolution.h"

// 「059-2551 大狩部（４３６、５１６、５６７番地）,059-2552 大狩部（その他）」; "" for none.
std::string JoinCandidates(const std::vector<CAddressCandidate>& candidates);

// The parts of a string that JoinCandidates made; an item without its space is taken as a code
// alone.
std::vector<CAddressCandidate> SplitCandidates(const std::string& szCandidates);
