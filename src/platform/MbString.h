// Byte strings in code page 932 (Shift-JIS).
//
// Text is held in std::string as raw bytes; lengths and positions are byte counts. The searches
// here walk the text character by character, so a match never begins on the trail byte of a
// double-byte character (0x7C "|" or 0x5C "\" are trail bytes of several kanji).
//
// REQUIRES for every `start` argument: it lies on a character boundary (or at the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True exactly for the lead bytes of code page 932: 0x81..0x9F and 0xE0..0xFC.
constexpr bool IsDBCSLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Byte length of the character that begins at `pos` (1 or 2; 1 for a lead byte at the very end).
std::size_t MbCharLength(std::string_view s, std::size_t pos);

// First occurrence of the single-byte character `ch` at or after `start`, or npos.
std::size_t MbFind(std::string_view s, char ch, std::size_t start = 0);

// First occurrence of `sub` beginning on a character boundary at or after `start`, or npos.
// An empty `sub` is found at `start`.
std::size_t MbFind(std::string_view s, std::string_view sub, std::size_t start = 0);

// Last occurrence of the single-byte character `ch`, or npos.
std::size_t MbReverseFind(std::string_view s, char ch);

// Reads like the C library's atoi: leading white space, an optional sign, then digits up to the
// first non-digit; 0 without digits. Values beyond the 32-bit range saturate instead of
// overflowing.
int MbAtoi(std::string_view s);

// 0 when the two strings are equal without regard to ASCII letter case, else <0 or >0 like strcmp.
int CompareNoCase(std::string_view a, std::string_view b);

// The decimal digits of n, "%d" style.
std::string FormatDecimal(std::int32_t n);
