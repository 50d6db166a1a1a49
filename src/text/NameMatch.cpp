#include "text/NameMatch.h"

#include <array>
#include <bitset>

#include "text/AddressCompare.h"
#include "text/NumeralUnits.h"
#include "text/Numerals.h"
#include "text/VariantFolds.h"
#include "text/Words.h"

namespace {

// The place-type words that people write before a town name and at the joints inside it.
constexpr std::string_view kPlaceTypeWords[] = {word::kOaza, word::kKoaza, word::kAza};

// A quick refusal by the first byte before the place-type words are compared.
bool MayBeginPlaceTypeWord(char lead) {
    for (std::string_view word : kPlaceTypeWords) {
        if (word[0] == lead) return true;
    }
    return false;
}

// The place-type word at text[t..], where a name's joint stands; 0 for none. The 「字」 of a
// 「大字」 or 「小字」 is no word of its own: 「山都町大字山中」 is 「山都町山中」, not
// 「山都町大山中」.
std::size_t PlaceTypeWordAtJoint(std::string_view text, std::size_t t) {
    const std::size_t word = PlaceTypeWordLength(text.substr(t));
    if (word != 2 || t < 2) return word;
    const std::string_view before = text.substr(t - 2, 4);
    for (std::string_view longer : kPlaceTypeWords) {
        if (longer.size() == 4 && before == longer) return 0;
    }
    return word;
}

constexpr int kDori = 0x92CA;  // 通
constexpr int kRi = 0x82E8;    // り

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
// One place-type word is skipped at a joint (not at `skippedAt`, where one was): a run of them in
// a long text cannot deepen the recursion beyond the name's length.
bool MatchFrom(std::string_view name, std::size_t n, std::string_view text, std::size_t t,
               std::size_t& end, std::size_t skippedAt = 0) {
    while (n < name.size()) {
        // 「常呂町字常呂」 for 「常呂町常呂」: a place-type word at a joint of the name is no part
        // of it, unless the name itself goes on with that word (「栗沢町万字曙町」). Tried before
        // the units are compared, as the word may begin like the name (「阿寒町大字大正」).
        if (n > 0 && n != skippedAt && t < text.size() && MayBeginPlaceTypeWord(text[t])) {
            const std::size_t word = PlaceTypeWordAtJoint(text, t);
            if (word != 0 && !name.substr(n).starts_with(text.substr(t, word)) &&
                MatchFrom(name, n, text, t + word, end, n)) {
                return true;
            }
        }
        if (n + 1 < name.size() && t + 1 < text.size() && name[n] == text[t] &&
            name[n + 1] == text[t + 1]) {
            // 「通」 and 「通り」 are one word in names: 「平和通り７丁目」 is 平和通.
            const bool dori = UnitCodeAt(name, n) == kDori;
            n += 2;
            t += 2;
            if (dori && (UnitCodeAt(name, n) == kRi) != (UnitCodeAt(text, t) == kRi))
                (UnitCodeAt(name, n) == kRi ? n : t) += 2;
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

std::size_t PlaceTypeWordLength(std::string_view text) {
    for (std::string_view word : kPlaceTypeWords) {
        if (text.starts_with(word)) return word.size();
    }
    return 0;
}

NameMatch MatchNameAtStart(std::string_view text, std::string_view name) {
    NameMatch match;
    if (name.empty()) return match;
    // A place-type word before the name, or the beginning of a name that follows it
    // (「小字１２」 for the town 「小」): the latter only when the name is no such word itself.
    std::size_t start = PlaceTypeWordLength(text);
    std::size_t end = 0;
    if (!MatchFrom(name, 0, text, start, end)) {
        if (start == 0 || name.starts_with(text.substr(0, start)) ||
            !MatchFrom(name, 0, text, 0, end)) {
            return match;
        }
        start = 0;
    }
    match.nTextBytes = end;
    match.bExact = text.substr(start, end - start) == name;
    return match;
}
