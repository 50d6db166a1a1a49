// Postal codes as people type them: with a Japanese input method the digits come full-width
// (「１００－０００５」), a form may put 「〒」 before them, a pasted code carries spaces, and the
// hyphen is any of the dashes that look like one (「－」「ー」「‐」「―」「ｰ」).
#pragma once

#include <string>
#include <string_view>

// The code in the form GetAddress reads: spaces (ASCII, tab, full-width) around it and one leading
// 「〒」 dropped, full-width digits made ASCII, every hyphen kind made "-", and spaces after the
// first three digits (「100 0005」, 「１００　０００５」) made "-" too. Any other character
// is kept as it is, so that what is not a code stays no code. Code page 932.
std::string NormalizeTypedPostCode(std::string_view typed);

// True when a normalised code holds nothing but digits and hyphens: a letter (an O typed for a
// zero) makes no code at all, where the control, reading the first three characters as a number,
// would answer that nothing was found.
bool IsCodeOfDigits(std::string_view code);

// The code that the lookups search for: the typed code normalised as above, with its first "-"
// removed.
std::string WithoutFirstHyphen(const std::string& typed);
