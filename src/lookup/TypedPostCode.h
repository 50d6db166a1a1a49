// Postal codes as people type them: with a Japanese input method the digits come full-width
// (「１００－０００５」), a form may put 「〒」 before them, a pasted code carries spaces, and the
// hyphen is any of the dashes that look like one (「－」「ー」「‐」「―」「ｰ」).
#pragma once

#include <string>
#include <string_view>

// The code in the form GetAddress reads: spaces (ASCII, tab, full-width) around it and one leading
// 「〒」 dropped, full-width digits made ASCII and every hyphen kind made "-". Any other character
// is kept as it is, so that what is not a code stays no code. Code page 932.
std::string NormalizeTypedPostCode(std::string_view typed);
