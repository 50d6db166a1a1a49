/*
 * Tells whether address text begins with a number and, as a separate step, works out its value.
 * IsNumeralStart looks at the word behind a kanji run, while ReadNumeral does not: it gives 6 for
 * 「六本木」, which IsNumeralStart rejects. Loops without a size test stop at the end because
 * UnitCodeAt's value there is neither digit nor multiplier.
 */
#include "text/Numerals.h"

#include <array>

#include "text/Words.h"

namespace {

using namespace std::string_view_literals;

// Words that may follow a kanji numeral run for it to be an address number.
constexpr std::array<std::string_view, 8> kAddressUnitWords = {
    word::kBan,
    word::kChoCounter,
    word::kChiwari,
    word::kGo,
    word::kSen,
    word::kJo,
    " "sv,  // ASCII space
    word::kFullWidthSpace,
};
constexpr std::string_view kBanchoWord = word::kBancho;

bool IsKanjiNumeral(int unit) { return KanjiDigitValue(unit) >= 0 || KanjiUnitValue(unit) != 0; }

// Searches the whole text, not just the leading run, so a 十 further on also changes how the first
// numeral is read.
bool HoldsKanjiUnit(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); pos += 2) {
        if (KanjiUnitValue(UnitCodeAt(text, pos)) != 0) return true;
    }
    return false;
}

template <typename DigitValue>
std::uint32_t ReadDecimal(std::string_view text, DigitValue digitValue) {
    std::uint32_t value = 0;
    for (std::size_t pos = 0;; pos += 2) {
        const int d = digitValue(UnitCodeAt(text, pos));
        if (d < 0) return value;
        value = value * 10u + static_cast<std::uint32_t>(d);
    }
}

// A digit waits in pending until a multiplier takes it: in 「三百五」 3 waits, 百 makes the total 300,
// and the final 5 is added on return.
std::uint32_t ReadPositionalKanji(std::string_view text) {
    std::uint32_t total = 0;
    int pending = -1;  // no digit waiting
    for (std::size_t pos = 0;; pos += 2) {
        const int unit = UnitCodeAt(text, pos);
        const int d = KanjiDigitValue(unit);
        if (d > 0) {
            pending = d;
            continue;
        }
        const int multiplier = KanjiUnitValue(unit);
        if (multiplier == 0) break;  // 〇, a full-width digit, any other unit or the end
        // A multiplier with no digit waiting counts once: 「十二」 is 10 + 2.
        total += static_cast<std::uint32_t>((pending < 0 ? 1 : pending) * multiplier);
        pending = -1;
    }
    return total + static_cast<std::uint32_t>(pending < 0 ? 0 : pending);
}

}  // namespace

int KanjiDigitValue(int unit) {
    // Every kanji digit lies in this range; most units of a name do not.
    if (unit < 0x815A || unit > 0x985A) return -1;
    for (int d = 0; d < 10; ++d) {
        if (kKanjiDigits[d] == unit) return d;
    }
    return -1;
}

int KanjiUnitValue(int unit) {
    // The bounds are the codes of 十 and 百, the lowest and highest in kKanjiUnits; an entry outside
    // them would never be found.
    if (unit < 0x8F5C || unit > 0x9553) return 0;
    for (const KanjiUnit& u : kKanjiUnits) {
        if (u.unit == unit) return u.value;
    }
    return 0;
}

bool IsNumeralStart(std::string_view text) {
    const int first = UnitCodeAt(text, 0);
    if (FullWidthDigitValue(first) >= 0) return true;
    if (!IsKanjiNumeral(first)) return false;
    std::size_t pos = 0;
    while (IsKanjiNumeral(UnitCodeAt(text, pos))) pos += 2;
    const std::string_view rest = text.substr(pos);
    if (rest.empty()) return true;
    // Tested before the word list, where 番 would otherwise accept 「三番町」.
    if (rest.starts_with(kBanchoWord)) return false;
    for (std::string_view word : kAddressUnitWords) {
        if (rest.starts_with(word)) return true;
    }
    return false;
}

std::int32_t ReadNumeral(std::string_view text) {
    std::uint32_t value;
    if (FullWidthDigitValue(UnitCodeAt(text, 0)) >= 0) {
        value = ReadDecimal(text, FullWidthDigitValue);
    } else if (!HoldsKanjiUnit(text)) {
        value = ReadDecimal(text, KanjiDigitValue);
    } else {
        value = ReadPositionalKanji(text);
    }
    return static_cast<std::int32_t>(value);  // modulo 2^32
}
