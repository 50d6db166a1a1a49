#include "text/NameMatch.h"

#include <array>
#include <bitset>

#include "text/AddressCompare.h"
#include "text/NumeralUnits.h"
#include "text/Numerals.h"
#include "text/VariantFolds.h"

namespace {

constexpr std::string_view kOaza = "\x91\xE5\x8E\x9A";  // 大字

// Full-width Latin capitals Ａ..Ｚ and small letters ａ..ｚ.
constexpr int kCapitalA = 0x8260, kSmallA = 0x8281, kSmallZ = 0x829A;

int FoldLetter(int unit) {
    return unit >= kSmallA && unit <= kSmallZ ? unit - kSmallA + kCapitalA : unit;
}

bool IsNumeral(std::string_view text, std::size_t pos) { return IsNumeralUnit(UnitAt(text, pos)); }

bool IsFullWidthDigitRun(std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t pos = from; pos < to; pos += 2) {
        if (FullWidthDigitValue(UnitCodeAt(text, pos)) < 0) return false;
    }
    return true;
}

// The end of the run of numeral units that begins at `pos`, all digits or all kanji: 「６０一階」
// is 60 and then 一階.
std::size_t RunEnd(std::string_view text, std::size_t pos) {
    const bool digits = FullWidthDigitValue(UnitCodeAt(text, pos)) >= 0;
    while (IsNumeral(text, pos) && (FullWidthDigitValue(UnitCodeAt(text, pos)) >= 0) == digits)
        pos += 2;
    return pos;
}

// Units that can agree with a unit other than themselves and other than a letter's other case.
bool ComputeMayStandForAnother(int unit) {
    return HasNameUnitPeers(unit) || TakesPartInFold(unit) || FullWidthDigitValue(unit) >= 0 ||
           KanjiDigitValue(unit) >= 0 || KanjiUnitValue(unit) != 0;
}

// The same for every double-byte unit, worked out once: it is asked at every unit where a name and
// an address part differ.
bool MayStandForAnother(int unit) {
    static const std::bitset<0x10000> kMay = [] {
        std::bitset<0x10000> may;
        for (int u = 0; u < 0x10000; ++u) may[u] = ComputeMayStandForAnother(u);
        return may;
    }();
    return unit >= 0 && unit < 0x10000 ? kMay[unit] : ComputeMayStandForAnother(unit);
}

bool UnitsAgree(std::string_view name, std::size_t n, std::string_view text, std::size_t t) {
    const int a = UnitCodeAt(name, n), b = UnitCodeAt(text, t);
    if (a == kNoUnit || b == kNoUnit) return false;
    if (a == b || FoldLetter(a) == FoldLetter(b)) return true;
    if (!MayStandForAnother(a) || !MayStandForAnother(b)) return false;
    // The kana, particle and digit-pair classes, as the tolerant comparison has them.
    return MatchAddressName(text.substr(t, 2), name.substr(n, 2)) != 0;
}

// Matches name[n..] against text[t..]; on success `end` is the text position reached. Where both
// sides hold a numeral run, written differently and one of them in kanji, the runs are first
// tried as whole values (「二十四」 = 「２４」), then unit by unit (「６０」 begins 「６０１」).
bool MatchFrom(std::string_view name, std::size_t n, std::string_view text, std::size_t t,
               std::size_t& end) {
    while (n < name.size()) {
        if (n + 1 < name.size() && t + 1 < text.size() && name[n] == text[t] &&
            name[n + 1] == text[t + 1]) {
            n += 2;
            t += 2;
            continue;
        }
        if (IsNumeral(name, n) && IsNumeral(text, t)) {
            const std::size_t nameRun = RunEnd(name, n), textRun = RunEnd(text, t);
            if (!(IsFullWidthDigitRun(name, n, nameRun) && IsFullWidthDigitRun(text, t, textRun)) &&
                ReadNumeral(name.substr(n, nameRun - n)) ==
                    ReadNumeral(text.substr(t, textRun - t)) &&
                MatchFrom(name, nameRun, text, textRun, end)) {
                return true;
            }
        }
        if (!UnitsAgree(name, n, text, t)) return false;
        n += 2;
        t += 2;
    }
    end = t < text.size() ? t : text.size();
    return true;
}

}  // namespace

NameMatch MatchNameAtStart(std::string_view text, std::string_view name) {
    NameMatch match;
    if (name.empty()) return match;
    const std::size_t start = text.starts_with(kOaza) ? kOaza.size() : 0;
    std::size_t end = 0;
    if (!MatchFrom(name, 0, text, start, end)) return match;
    match.nTextBytes = end;
    match.bExact = start == 0 && text.substr(0, end) == name;
    return match;
}
