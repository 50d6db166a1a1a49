// Numerals in address text: full-width Arabic digits (「１２」) and kanji numerals, either as plain
// digits (「一二」, 「三〇」) or positional with ten, hundred and thousand (「十二」, 「三百五」).
//
// Text is code page 932 examined in 2-byte units from the start, with no lead-byte test: a unit is
// the next two bytes, the one byte left at the end, or empty once the text is used up. Address text
// has been made all double-byte by NormalizeAddressText before it gets here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The kanji digits, by value.
constexpr std::array<int, 10> kKanjiDigits = {
    0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,  // 〇一二三四
    0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3,  // 五六七八九
};

struct KanjiUnit {
    int unit;
    int value;
};
constexpr std::array<KanjiUnit, 3> kKanjiUnits = {{
    {0x8F5C, 10},    // 十
    {0x9553, 100},   // 百
    {0x90E7, 1000},  // 千
}};

// True when the text begins with a number: a full-width digit always counts; a run of kanji
// numerals counts only when the text ends after it or an address-unit word follows it (番, 丁,
// 地割, 号, 線, 条, a space), and never before 番町. So 「三番」 is a number, 「三番町」,
// 「六本木」 and 「十日町」 are not. For one character: true exactly for the 23 numeral characters.
bool IsNumeralStart(std::string_view text);

// The value of the number at the beginning of the text; 0 when it does not begin with a numeral.
// Full-width digits read as decimal; kanji read as decimal digits when the text holds no 十, 百 or
// 千 anywhere, else positionally (「二十三」 is 23, 「三〇五番地十」 is 3). Arithmetic wraps
// modulo 2^32.
std::int32_t ReadNumeral(std::string_view text);

// The 2-byte unit of `text` at byte `pos` (shorter at the end, empty past it).
constexpr std::string_view UnitAt(std::string_view text, std::size_t pos) {
    return pos >= text.size() ? std::string_view() : text.substr(pos, 2);
}

// The unit at `pos` as one number, so that units compare as integers: lead byte * 256 + trail byte
// for two bytes, kLoneByteUnit + the byte for the one byte left at the end, kNoUnit past the end.
constexpr int kNoUnit = -1;
constexpr int kLoneByteUnit = 0x10000;
constexpr int UnitCodeAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return kNoUnit;
    const int first = static_cast<unsigned char>(text[pos]);
    if (pos + 1 == text.size()) return kLoneByteUnit + first;
    return first << 8 | static_cast<unsigned char>(text[pos + 1]);
}

// 0..9 for "０".."９", else -1.
constexpr int FullWidthDigitValue(int unit) {
    return unit >= 0x824F && unit <= 0x8258 ? unit - 0x824F : -1;
}
// The unit of the full-width digit of d (0..9): 「０」..「９」.
constexpr int FullWidthDigitUnit(int d) { return 0x824F + d; }
// 0..9 for "〇".."九", else -1.
int KanjiDigitValue(int unit);
// 10, 100, 1000 for "十", "百", "千", else 0.
int KanjiUnitValue(int unit);
