// Conversion between the host's text (UTF-8) and code page 932 at the host boundary.
//
// Characters that code page 932 cannot hold become "?", as the Windows conversion does; so do bytes
// that are not valid in the source encoding. The common Unicode variants of characters that code
// page 932 writes with other code points become those: WAVE DASH U+301C is "～" (0x8160),
// MINUS SIGN U+2212 is "－" (0x817C), and a few more of the same kind.
#pragma once

#include <string>
#include <string_view>

std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);
