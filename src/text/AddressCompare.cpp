#include "text/AddressCompare.h"

#include <array>
#include <cstdint>

#include "text/Numerals.h"
#include "text/VariantFolds.h"
#include "text/Words.h"

namespace {

using namespace std::string_view_literals;

// Units that stand for one another in names.
constexpr std::array<int, 5> kKanaClass = {
    0x8396,  // ヶ
    0x8350,  // ケ
    0x8395,  // ヵ
    0x834A,  // カ
    0x82AA,  // が
};
constexpr std::array<int, 2> kParticleClass = {
    0x82CC,  // の
    0x836D,  // ノ
};

template <std::size_t N>
bool BothIn(const std::array<int, N>& cls, int a, int b) {
    bool hasA = false, hasB = false;
    for (int member : cls) {
        hasA = hasA || member == a;
        hasB = hasB || member == b;
    }
    return hasA && hasB;
}

// A full-width digit and the kanji digit of its value (「１」 and 「一」).
bool SameDigitPair(int a, int b) {
    for (int d = 0; d < 10; ++d) {
        const int fullWidth = FullWidthDigitUnit(d), kanji = kKanjiDigits[d];
        if ((a == fullWidth && b == kanji) || (a == kanji && b == fullWidth)) return true;
    }
    return false;
}

bool UnitsAgree(int p, int s) {
    if (p == s) return true;
    if (TakesPartInFold(p) && TakesPartInFold(s) && FoldedUnitCode(p) == FoldedUnitCode(s))
        return true;
    // Every member of the classes and pairs is a two-byte unit from 0x815A to 0x985A.
    if (p < 0x815A || p > 0x985A || s < 0x815A || s > 0x985A) return false;
    return BothIn(kKanaClass, p, s) || BothIn(kParticleClass, p, s) || SameDigitPair(p, s);
}

// Every unit that a class, a digit pair or a number value lets agree with another unit lies in
// this range; the table marks them, so that most pairs of different units are told apart with
// one bit test.
constexpr int kPeerRangeFirst = 0x815A;
constexpr int kPeerRangeLast = 0x985A;
constexpr auto kPeerBits = [] {
    std::array<std::uint64_t, (kPeerRangeLast - kPeerRangeFirst) / 64 + 1> bits{};
    const auto mark = [&bits](int unit) {
        const int at = unit - kPeerRangeFirst;
        bits[static_cast<std::size_t>(at / 64)] |= std::uint64_t{1} << (at % 64);
    };
    for (int unit : kKanaClass) mark(unit);
    for (int unit : kParticleClass) mark(unit);
    for (int d = 0; d < 10; ++d) mark(FullWidthDigitUnit(d));
    for (int unit : kKanjiDigits) mark(unit);
    for (const KanjiUnit& unit : kKanjiUnits) mark(unit.unit);
    return bits;
}();

// False when the unit agrees with no unit but itself.
bool MayAgreeWithAnother(int unit) {
    if (TakesPartInFold(unit)) return true;
    if (unit < kPeerRangeFirst || unit > kPeerRangeLast) return false;
    const int at = unit - kPeerRangeFirst;
    return (kPeerBits[static_cast<std::size_t>(at / 64)] >> (at % 64) & 1) != 0;
}

bool IsNumeralUnit(int unit) {
    return FullWidthDigitValue(unit) >= 0 || KanjiDigitValue(unit) >= 0 ||
           KanjiUnitValue(unit) != 0;
}

std::string_view RestFrom(std::string_view text, std::size_t pos) {
    return pos < text.size() ? text.substr(pos) : std::string_view();
}

// The value rule: both units are numerals and the numbers that begin there (each read to the end
// of its text) are equal.
bool NumbersAgree(std::string_view pattern, std::string_view subject, std::size_t pos) {
    return IsNumeralUnit(UnitCodeAt(pattern, pos)) && IsNumeralUnit(UnitCodeAt(subject, pos)) &&
           ReadNumeral(RestFrom(pattern, pos)) == ReadNumeral(RestFrom(subject, pos));
}

}  // namespace

int NameUnitClass(int unit) {
    for (int member : kKanaClass) {
        if (member == unit) return kKanaClass[1];
    }
    for (int member : kParticleClass) {
        if (member == unit) return kParticleClass[0];
    }
    return unit;
}

bool HasNameUnitPeers(int unit) {
    return NameUnitClass(unit) != unit || unit == kKanaClass[1] || unit == kParticleClass[0];
}

int MatchAddressName(std::string_view subject, std::string_view pattern) {
    if (pattern.empty()) return 0;
    if (subject.starts_with(word::kOaza)) subject.remove_prefix(word::kOaza.size());
    int count = 0;
    for (std::size_t pos = 0; pos < pattern.size(); pos += 2) {
        const int p = UnitCodeAt(pattern, pos);
        const int s = UnitCodeAt(subject, pos);
        if (p != s && (!MayAgreeWithAnother(p) || !MayAgreeWithAnother(s) ||
                       (!UnitsAgree(p, s) && !NumbersAgree(pattern, subject, pos)))) {
            return 0;
        }
        count += 2;
    }
    return count;
}
