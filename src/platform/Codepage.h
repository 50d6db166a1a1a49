// Conversion between the host's text (UTF-8) and code page 932 at the host boundary.
//
// A character that code page 932 cannot hold becomes its substitute (platform/Cp932Substitutes.h:
// 「巿」 U+5DFF is 「市」, a compatibility ideograph its unified form, EN DASH 「－」, WAVE DASH
// U+301C 「～」 0x8160), or "?" when it has none, as the Windows conversion does; bytes that are
// not valid in the source encoding become "?" too. Characters that code page 932 holds in its
// extension rows (「髙」, 「﨑」, U+FA10) pass as they are: address comparison folds them.
#pragma once

#include <string>
#include <string_view>

std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);

#ifndef _WIN32
// The same conversion through iconv alone, without the table of characters already converted that
// Cp932ToUtf8 keeps (for checking that table).
std::string Cp932ToUtf8ByIconv(std::string_view cp932);
#endif
