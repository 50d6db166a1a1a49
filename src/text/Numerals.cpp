#include "text/Numerals.h"

#include <array>

namespace {

using namespace std::string_view_literals;

// Value by position: "０".."９" and "〇".."九".
constexpr std::array<std::string_view, 10> kFullWidthDigits = {
    "\x82\x4F"sv, "\x82\x50"sv, "\x82\x51"sv, "\x82\x52"sv, "\x82\x53"sv,  // ０１２３４
    "\x82\x54"sv, "\x82\x55"sv, "\x82\x56"sv, "\x82\x57"sv, "\x82\x58"sv,  // ５６７８９
};
constexpr std::array<std::string_view, 10> kKanjiDigits = {
    "\x81\x5A"sv, "\x88\xEA"sv, "\x93\xF1"sv, "\x8E\x4F"sv, "\x8E\x6C"sv,  // 〇一二三四
    "\x8C\xDC"sv, "\x98\x5A"sv, "\x8E\xB5"sv, "\x94\xAA"sv, "\x8B\xE3"sv,  // 五六七八九
};

struct KanjiUnit {
    std::string_view text;
    std::uint32_t value;
};
constexpr std::array<KanjiUnit, 3> kKanjiUnits = {{
    {"\x8F\x5C"sv, 10},    // 十
    {"\x95\x53"sv, 100},   // 百
    {"\x90\xE7"sv, 1000},  // 千
}};

// Words that may follow a kanji numeral run for it to be an address number.
constexpr std::array<std::string_view, 8> kAddressUnitWords = {
    "\x94\xD4"sv,          // 番
    "\x92\x9A"sv,          // 丁
    "\x92\x6E\x8A\x84"sv,  // 地割
    "\x8D\x86"sv,          // 号
    "\x90\xFC"sv,          // 線
    "\x8F\xF0"sv,          // 条
    " "sv,                 // ASCII space
    "\x81\x40"sv,          // 　 (full-width space)
};
constexpr std::string_view kBanchoWord = "\x94\xD4\x92\xAC";  // 番町

// The digit value of `unit` in `digits`, or -1.
int DigitIn(const std::array<std::string_view, 10>& digits, std::string_view unit) {
    for (int d = 0; d < 10; ++d) {
        if (digits[d] == unit) return d;
    }
    return -1;
}

// 10, 100 or 1000 for 十, 百, 千; else 0.
std::uint32_t KanjiUnitValue(std::string_view unit) {
    for (const KanjiUnit& u : kKanjiUnits) {
        if (u.text == unit) return u.value;
    }
    return 0;
}

bool IsKanjiNumeral(std::string_view unit) {
    return DigitIn(kKanjiDigits, unit) >= 0 || KanjiUnitValue(unit) != 0;
}

bool HoldsKanjiUnit(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); pos += 2) {
        if (KanjiUnitValue(UnitAt(text, pos)) != 0) return true;
    }
    return false;
}

std::uint32_t ReadDecimal(const std::array<std::string_view, 10>& digits, std::string_view text) {
    std::uint32_t value = 0;
    for (std::size_t pos = 0;; pos += 2) {
        const int d = DigitIn(digits, UnitAt(text, pos));
        if (d < 0) return value;
        value = value * 10u + static_cast<std::uint32_t>(d);
    }
}

std::uint32_t ReadPositionalKanji(std::string_view text) {
    std::uint32_t total = 0;
    int pending = -1;  // no digit waiting
    for (std::size_t pos = 0;; pos += 2) {
        const std::string_view unit = UnitAt(text, pos);
        const int d = DigitIn(kKanjiDigits, unit);
        if (d > 0) {
            pending = d;
            continue;
        }
        const std::uint32_t multiplier = KanjiUnitValue(unit);
        if (multiplier == 0) break;  // 〇, a full-width digit, any other unit or the end
        total += static_cast<std::uint32_t>(pending < 0 ? 1 : pending) * multiplier;
        pending = -1;
    }
    return total + static_cast<std::uint32_t>(pending < 0 ? 0 : pending);
}

}  // namespace

bool IsNumeralStart(std::string_view text) {
    const std::string_view first = UnitAt(text, 0);
    if (DigitIn(kFullWidthDigits, first) >= 0) return true;
    if (!IsKanjiNumeral(first)) return false;
    std::size_t pos = 0;
    while (IsKanjiNumeral(UnitAt(text, pos))) pos += 2;
    const std::string_view rest = text.substr(pos);
    if (rest.empty()) return true;
    if (rest.starts_with(kBanchoWord)) return false;
    for (std::string_view word : kAddressUnitWords) {
        if (rest.starts_with(word)) return true;
    }
    return false;
}

std::int32_t ReadNumeral(std::string_view text) {
    std::uint32_t value;
    if (DigitIn(kFullWidthDigits, UnitAt(text, 0)) >= 0) {
        value = ReadDecimal(kFullWidthDigits, text);
    } else if (!HoldsKanjiUnit(text)) {
        value = ReadDecimal(kKanjiDigits, text);
    } else {
        value = ReadPositionalKanji(text);
    }
    return static_cast<std::int32_t>(value);  // modulo 2^32
}
