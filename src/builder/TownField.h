// The rules of KEN_ALL's town field: where the town ends and its note begins, which placeholder
// texts stand for the municipality as a whole, and what of the reading belongs to the town.
#pragma once

#include <string>

#include "builder/BuildRows.h"
#include "builder/DictionaryBuilder.h"

// The record a KEN_ALL record becomes, its rules counted in `report`. Raises CBuildError when a
// text is longer than the format holds.
CTownRecord MakeTownRecord(const CKenAllRecord& source, BuildReport& report);

// Raises CBuildError naming `line` when `s` is longer than the format holds.
void CheckStringFits(const std::string& s, long line);
