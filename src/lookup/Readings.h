// The readings of places as the lookups serve them: full-width katakana.
#pragma once

#include <string>
#include <string_view>

#include "dictionary/DictionaryStore.h"

// A stored reading as served.
std::string ServedReading(const std::string& stored);

// The reading of a resolved address: of the prefecture and municipality that szAddress1 begins
// with (as the index spells them), and, when `code` names records of that municipality, of the
// town of the one whose name is `town` (compared as addresses are; the first with the code when
// none is). "" when nothing is read or the dictionary keeps no readings.
std::string ReadingOfResolvedAddress(CDictionaryStore& store, const std::string& szAddress1,
                                     const std::string& code, std::string_view town);
