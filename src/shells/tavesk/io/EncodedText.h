// Text as it comes over the web: the check that bytes are UTF-8, and percent-decoding.
#pragma once

#include <string>
#include <string_view>

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsWellFormedUtf8(std::string_view text);

// Percent-decodes text into out ("+" is a space where plusIsSpace, as in a query); false for a
// malformed escape.
bool PercentDecode(std::string_view text, bool plusIsSpace, std::string& out);
