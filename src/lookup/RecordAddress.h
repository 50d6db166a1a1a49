// The address text of one town record as GetAddress answers it: prefecture, municipality and
// town, and the note in 「（」「）」 when the record has one.
#pragma once

#include <string>

#include "dictionary/Records.h"

void AppendAddress(std::string& out, const std::string& prefecture, const std::string& municipality,
                   const CDetail& detail);
std::string ComposeAddress(const std::string& prefecture, const std::string& municipality,
                           const CDetail& detail);
