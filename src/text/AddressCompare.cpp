#include "text/AddressCompare.h"

#include <array>

#include "text/Numerals.h"

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kOazaPrefix = "\x91\xE5\x8E\x9A";  // 大字

// Units that stand for one another in names.
constexpr std::array<std::string_view, 5> kKanaClass = {
    "\x83\x96"sv,  // ヶ
    "\x83\x50"sv,  // ケ
    "\x83\x95"sv,  // ヵ
    "\x83\x4A"sv,  // カ
    "\x82\xAA"sv,  // が
};
constexpr std::array<std::string_view, 2> kParticleClass = {
    "\x82\xCC"sv,  // の
    "\x83\x6D"sv,  // ノ
};

struct DigitPair {
    std::string_view fullWidth;
    std::string_view kanji;
};
constexpr std::array<DigitPair, 10> kDigitPairs = {{
    {"\x82\x50"sv, "\x88\xEA"sv},  // １ 一
    {"\x82\x51"sv, "\x93\xF1"sv},  // ２ 二
    {"\x82\x52"sv, "\x8E\x4F"sv},  // ３ 三
    {"\x82\x53"sv, "\x8E\x6C"sv},  // ４ 四
    {"\x82\x54"sv, "\x8C\xDC"sv},  // ５ 五
    {"\x82\x55"sv, "\x98\x5A"sv},  // ６ 六
    {"\x82\x56"sv, "\x8E\xB5"sv},  // ７ 七
    {"\x82\x57"sv, "\x94\xAA"sv},  // ８ 八
    {"\x82\x58"sv, "\x8B\xE3"sv},  // ９ 九
    {"\x82\x4F"sv, "\x81\x5A"sv},  // ０ 〇
}};

template <std::size_t N>
bool BothIn(const std::array<std::string_view, N>& cls, std::string_view a, std::string_view b) {
    bool hasA = false, hasB = false;
    for (std::string_view member : cls) {
        hasA = hasA || member == a;
        hasB = hasB || member == b;
    }
    return hasA && hasB;
}

bool SameDigitPair(std::string_view a, std::string_view b) {
    for (const DigitPair& pair : kDigitPairs) {
        if ((a == pair.fullWidth && b == pair.kanji) || (a == pair.kanji && b == pair.fullWidth)) {
            return true;
        }
    }
    return false;
}

bool UnitsAgree(std::string_view p, std::string_view s) {
    return p == s || BothIn(kKanaClass, p, s) || BothIn(kParticleClass, p, s) ||
           SameDigitPair(p, s);
}

// The value rule: numbers that begin at these units (each read to the end of its text) are equal.
bool NumbersAgree(std::string_view patternFromUnit, std::string_view subjectFromUnit) {
    return IsNumeralStart(UnitAt(patternFromUnit, 0)) &&
           IsNumeralStart(UnitAt(subjectFromUnit, 0)) &&
           ReadNumeral(patternFromUnit) == ReadNumeral(subjectFromUnit);
}

std::string_view RestFrom(std::string_view text, std::size_t pos) {
    return pos < text.size() ? text.substr(pos) : std::string_view();
}

}  // namespace

int MatchAddressName(std::string_view subject, std::string_view pattern) {
    if (pattern.empty()) return 0;
    if (subject.starts_with(kOazaPrefix)) subject.remove_prefix(kOazaPrefix.size());
    int count = 0;
    for (std::size_t pos = 0; pos < pattern.size(); pos += 2) {
        const std::string_view p = UnitAt(pattern, pos);
        const std::string_view s = UnitAt(subject, pos);
        if (!UnitsAgree(p, s) && !NumbersAgree(RestFrom(pattern, pos), RestFrom(subject, pos))) {
            return 0;
        }
        count += 2;
    }
    return count;
}
