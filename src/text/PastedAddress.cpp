#include "text/PastedAddress.h"

#include <algorithm>
#include <array>

#include "text/Numerals.h"
#include "text/Words.h"

namespace {

using word::kPostCodeWord;
using word::kPostMark;

constexpr int kSpace = 0x8140;  // 「　」
constexpr int kPlus = 0x817B;   // ＋

// Hyphens that people write inside a postal code: －, ー, ‐, ―, ─, ━.
constexpr std::array<int, 6> kHyphens = {0x817C, 0x815B, 0x815D, 0x815C, 0x849F, 0x84AA};
// What stands between a telephone word and its number, or before the word: ：．・／＝，、； and
// the brackets （）［］【】「」〔〕＜＞《》.
constexpr std::array<int, 22> kSeparators = {
    0x8146, 0x8144, 0x8145, 0x815E, 0x8181, 0x8143, 0x8141, 0x8147, 0x8169, 0x816A, 0x816D,
    0x816E, 0x8179, 0x817A, 0x8175, 0x8176, 0x816B, 0x816C, 0x8183, 0x8184, 0x8173, 0x8174,
};
// What the tail takes with it when it stands before the word: spaces, 、，／ and the opening
// brackets （［【「〔＜《.
constexpr std::array<int, 11> kBeforeTail = {0x8140, 0x8141, 0x8143, 0x815E, 0x8169, 0x816D,
                                             0x8179, 0x8175, 0x816B, 0x8183, 0x8173};

struct TelephoneWord {
    std::string_view bytes;
    bool bLatin;  // compared without regard to letter case, and not inside a longer Latin word
};
// The words that name a telephone or fax number, in upper case for the Latin ones.
constexpr std::array<TelephoneWord, 7> kTelephoneWords = {{
    {word::kTelLatin, true},
    {word::kFaxLatin, true},
    {word::kDenwa, false},
    {word::kFakkusu, false},
    {word::kFakusu, false},
    {word::kKeitai, false},
    {word::kTelSign, false},
}};
using word::kNumberWord;

template <std::size_t N>
bool IsOneOf(int unit, const std::array<int, N>& units) {
    return std::find(units.begin(), units.end(), unit) != units.end();
}

bool IsDigitAt(std::string_view text, std::size_t pos) {
    return FullWidthDigitValue(UnitCodeAt(text, pos)) >= 0;
}

// Full-width Latin letters: Ａ..Ｚ and ａ..ｚ; the lower case folded to the upper.
bool IsLatinUnit(int unit) {
    return (unit >= 0x8260 && unit <= 0x8279) || (unit >= 0x8281 && unit <= 0x829A);
}
int UpperLatin(int unit) { return unit >= 0x8281 && unit <= 0x829A ? unit - 0x21 : unit; }

// The bytes that a telephone word takes at `pos`, 0 when none begins there.
std::size_t TelephoneWordAt(std::string_view text, std::size_t pos) {
    for (const TelephoneWord& word : kTelephoneWords) {
        if (pos + word.bytes.size() > text.size()) continue;
        if (!word.bLatin) {
            if (text.substr(pos, word.bytes.size()) == word.bytes) return word.bytes.size();
            continue;
        }
        bool same = true;
        for (std::size_t k = 0; k < word.bytes.size() && same; k += 2)
            same = UpperLatin(UnitCodeAt(text, pos + k)) == UnitCodeAt(word.bytes, k);
        // Not the end of 「ＨＯＴＥＬ」 nor the start of a longer word.
        if (same && (pos == 0 || !IsLatinUnit(UnitCodeAt(text, pos - 2))) &&
            !IsLatinUnit(UnitCodeAt(text, pos + word.bytes.size())))
            return word.bytes.size();
    }
    return 0;
}

// Past the separators, spaces, further telephone words (「ＴＥＬ／ＦＡＸ」) and 「番号」 that stand
// between a telephone word and its number.
std::size_t SkipToNumber(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const int unit = UnitCodeAt(text, pos);
        if (unit == kSpace || IsOneOf(unit, kSeparators)) {
            pos += 2;
        } else if (text.substr(pos).starts_with(kNumberWord)) {
            pos += kNumberWord.size();
        } else if (const std::size_t n = TelephoneWordAt(text, pos)) {
            pos += n;
        } else {
            break;
        }
    }
    return pos;
}

}  // namespace

std::size_t WrittenPostCodeLength(std::string_view text, std::string& code) {
    std::size_t pos = 0;
    const auto skipSpaces = [&] {
        while (UnitCodeAt(text, pos) == kSpace) pos += 2;
    };
    skipSpaces();
    for (const std::string_view mark : {kPostMark, kPostCodeWord}) {
        if (text.substr(pos).starts_with(mark)) {
            pos += mark.size();
            skipSpaces();
            if (UnitCodeAt(text, pos) == 0x8146) pos += 2;  // ：
            skipSpaces();
            break;
        }
    }
    std::string digits;
    const auto readDigits = [&](int count) {
        for (int k = 0; k < count; ++k, pos += 2) {
            const int value = FullWidthDigitValue(UnitCodeAt(text, pos));
            if (value < 0) return false;
            digits += static_cast<char>('0' + value);
        }
        return true;
    };
    if (!readDigits(3)) return 0;
    if (IsOneOf(UnitCodeAt(text, pos), kHyphens)) pos += 2;
    if (!readDigits(4) || IsDigitAt(text, pos)) return 0;
    skipSpaces();
    code = digits.substr(0, 3) + "-" + digits.substr(3);
    return pos;
}

std::size_t TelephoneTailStart(std::string_view text) {
    for (std::size_t pos = 2; pos + 1 < text.size(); pos += 2) {
        const std::size_t n = TelephoneWordAt(text, pos);
        if (n == 0) continue;
        const std::size_t number = SkipToNumber(text, pos + n);
        if (!IsDigitAt(text, number) && UnitCodeAt(text, number) != kPlus) continue;
        std::size_t start = pos;
        while (start > 2 && IsOneOf(UnitCodeAt(text, start - 2), kBeforeTail)) start -= 2;
        return start;
    }
    return text.size();
}
