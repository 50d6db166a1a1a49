// The step-by-step address chooser behind AddressChoice: the candidates one level below a partial
// address, from the index and the records of one municipality.
#pragma once

#include <string>
#include <string_view>

#include "dictionary/DictionaryStore.h"

// The 47 prefecture names offered for an empty address, in the order a person picks them from
// (not the dictionary's), joined by ",".
extern const std::string_view kPrefectureList;

// The candidates below szAddress joined by ",": the prefecture list for "", a prefecture's
// municipalities in index order, a municipality's distinct town names in order of first
// occurrence; "" when there are none (or text follows the municipality). Raises CFileException
// when the municipality's records cannot be read.
std::string ChoicesBelow(CDictionaryStore& store, const std::string& szAddress);
