#include "text/Normalize.h"

#include <algorithm>

#include "platform/MbString.h"
#include "text/NumeralUnits.h"
#include "text/Words.h"

using namespace std::string_view_literals;

// Rows of eight; each comment gives the first byte of its row and the eight forms.
// clang-format off
const std::array<std::string_view, 192> FullWidthForms = {
    // 0x20 　！”＃＄％＆’
    "\x81\x40", "\x81\x49", "\x81\x68", "\x81\x94", "\x81\x90", "\x81\x93", "\x81\x95", "\x81\x66",
    // 0x28 （）＊＋，－．／
    "\x81\x69", "\x81\x6A", "\x81\x96", "\x81\x7B", "\x81\x43", "\x81\x7C", "\x81\x44", "\x81\x5E",
    // 0x30 ０１２３４５６７
    "\x82\x4F", "\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53", "\x82\x54", "\x82\x55", "\x82\x56",
    // 0x38 ８９：；＜＝＞？
    "\x82\x57", "\x82\x58", "\x81\x46", "\x81\x47", "\x81\x83", "\x81\x81", "\x81\x84", "\x81\x48",
    // 0x40 ＠ＡＢＣＤＥＦＧ
    "\x81\x97", "\x82\x60", "\x82\x61", "\x82\x62", "\x82\x63", "\x82\x64", "\x82\x65", "\x82\x66",
    // 0x48 ＨＩＪＫＬＭＮＯ
    "\x82\x67", "\x82\x68", "\x82\x69", "\x82\x6A", "\x82\x6B", "\x82\x6C", "\x82\x6D", "\x82\x6E",
    // 0x50 ＰＱＲＳＴＵＶＷ
    "\x82\x6F", "\x82\x70", "\x82\x71", "\x82\x72", "\x82\x73", "\x82\x74", "\x82\x75", "\x82\x76",
    // 0x58 ＸＹＺ［￥］＾＿
    "\x82\x77", "\x82\x78", "\x82\x79", "\x81\x6D", "\x81\x8F", "\x81\x6E", "\x81\x4F", "\x81\x51",
    // 0x60 ‘ａｂｃｄｅｆｇ
    "\x81\x65", "\x82\x81", "\x82\x82", "\x82\x83", "\x82\x84", "\x82\x85", "\x82\x86", "\x82\x87",
    // 0x68 ｈｉｊｋｌｍｎｏ
    "\x82\x88", "\x82\x89", "\x82\x8A", "\x82\x8B", "\x82\x8C", "\x82\x8D", "\x82\x8E", "\x82\x8F",
    // 0x70 ｐｑｒｓｔｕｖｗ
    "\x82\x90", "\x82\x91", "\x82\x92", "\x82\x93", "\x82\x94", "\x82\x95", "\x82\x96", "\x82\x97",
    // 0x78 ｘｙｚ｛｜｝￣　
    "\x82\x98", "\x82\x99", "\x82\x9A", "\x81\x6F", "\x81\x62", "\x81\x70", "\x81\x50", "\x81\x40",
    // 0x80 　　　　　　　　
    "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40",
    // 0x88 　　　　　　　　
    "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40",
    // 0x90 　　　　　　　　
    "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40",
    // 0x98 　　　　　　　　
    "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40", "\x81\x40",
    // 0xA0 　。「」、　ヲァ
    "\x81\x40", "\x81\x42", "\x81\x75", "\x81\x76", "\x81\x41", "\x81\x40", "\x83\x92", "\x83\x40",
    // 0xA8 ィゥェォャュョッ
    "\x83\x42", "\x83\x44", "\x83\x46", "\x83\x48", "\x83\x83", "\x83\x85", "\x83\x87", "\x83\x62",
    // 0xB0 ーアイウエオカキ
    "\x81\x5B", "\x83\x41", "\x83\x43", "\x83\x45", "\x83\x47", "\x83\x49", "\x83\x4A", "\x83\x4C",
    // 0xB8 クケコサシスセソ
    "\x83\x4E", "\x83\x50", "\x83\x52", "\x83\x54", "\x83\x56", "\x83\x58", "\x83\x5A", "\x83\x5C",
    // 0xC0 タチツテトナニヌ
    "\x83\x5E", "\x83\x60", "\x83\x63", "\x83\x65", "\x83\x67", "\x83\x69", "\x83\x6A", "\x83\x6B",
    // 0xC8 ネノハヒフヘホマ
    "\x83\x6C", "\x83\x6D", "\x83\x6E", "\x83\x71", "\x83\x74", "\x83\x77", "\x83\x7A", "\x83\x7D",
    // 0xD0 ミムメモヤユヨラ
    "\x83\x7E", "\x83\x80", "\x83\x81", "\x83\x82", "\x83\x84", "\x83\x86", "\x83\x88", "\x83\x89",
    // 0xD8 リルレロワン
    "\x83\x8A", "\x83\x8B", "\x83\x8C", "\x83\x8D", "\x83\x8F", "\x83\x93", "\x81\x40", "\x81\x40",
};
// clang-format on

const std::array<unsigned char, 20> VoiceableKana = {
    0xB6, 0xB7, 0xB8, 0xB9, 0xBA,  // ｶｷｸｹｺ
    0xBB, 0xBC, 0xBD, 0xBE, 0xBF,  // ｻｼｽｾｿ
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4,  // ﾀﾁﾂﾃﾄ
    0xCA, 0xCB, 0xCC, 0xCD, 0xCE,  // ﾊﾋﾌﾍﾎ
};

const std::array<std::string_view, 20> VoicedForms = {
    "\x83\x4B"sv, "\x83\x4D"sv, "\x83\x4F"sv, "\x83\x51"sv, "\x83\x53"sv,  // ガギグゲゴ
    "\x83\x55"sv, "\x83\x57"sv, "\x83\x59"sv, "\x83\x5B"sv, "\x83\x5D"sv,  // ザジズゼゾ
    "\x83\x5F"sv, "\x83\x61"sv, "\x83\x64"sv, "\x83\x66"sv, "\x83\x68"sv,  // ダヂヅデド
    "\x83\x6F"sv, "\x83\x72"sv, "\x83\x75"sv, "\x83\x78"sv, "\x83\x7B"sv,  // バビブベボ
};

const std::array<std::string_view, 5> SemiVoicedForms = {
    "\x83\x70"sv, "\x83\x73"sv, "\x83\x76"sv, "\x83\x79"sv, "\x83\x7C"sv,  // パピプペポ
};

namespace {

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ
using word::kFullWidthSpace;
constexpr int kFirstSemiVoiceable = 15;  // ﾊ in VoiceableKana

int VoiceablePosition(unsigned char b) {
    for (int i = 0; i < static_cast<int>(VoiceableKana.size()); ++i) {
        if (VoiceableKana[i] == b) return i;
    }
    return -1;
}

std::string_view FullWidthFormOf(unsigned char b) {
    return b >= 0x20 && b <= 0xDF ? FullWidthForms[b - 0x20] : kFullWidthSpace;
}

// Appends the normalised form of the character at `pos` and answers how many bytes it took.
std::size_t AppendNormalizedChar(std::string_view text, std::size_t pos, std::string& out) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (IsDBCSLeadByte(b)) {
        const std::size_t length = pos + 1 < text.size() ? 2 : 1;
        out.append(text.substr(pos, length));
        return length;
    }
    const unsigned char next =
        pos + 1 < text.size() ? static_cast<unsigned char>(text[pos + 1]) : 0;
    const bool marked = next == kVoicedMark || next == kSemiVoicedMark;
    const int i = marked ? VoiceablePosition(b) : -1;
    if (i >= 0 && next == kVoicedMark) {
        out.append(VoicedForms[i]);
        return 2;
    }
    if (i >= kFirstSemiVoiceable && next == kSemiVoicedMark) {
        out.append(SemiVoicedForms[i - kFirstSemiVoiceable]);
        return 2;
    }
    out.append(FullWidthFormOf(b));
    return 1;
}

}  // namespace

namespace {

struct CKanaSpelling {
    std::string_view kanji;
    std::string_view kana;
};

constexpr CKanaSpelling kKanaSpellings[] = {
    // 埇 そね, in the NEC-selected row and in the IBM row (where conversions from Unicode put it)
    {"\xED\x7D", "\x82\xBB\x82\xCB"},
    {"\xFA\x9A", "\x82\xBB\x82\xCB"},
};

}  // namespace

void SpellAsTheNationalFile(std::string& text) {
    for (std::size_t pos = 0; pos + 1 < text.size();) {
        const std::string_view unit = std::string_view(text).substr(pos, 2);
        const auto it = std::find_if(std::begin(kKanaSpellings), std::end(kKanaSpellings),
                                     [&](const CKanaSpelling& s) { return s.kanji == unit; });
        if (it == std::end(kKanaSpellings)) {
            pos += 2;
            continue;
        }
        text.replace(pos, 2, it->kana);
        pos += it->kana.size();
    }
}

std::string FullWidthReading(std::string_view reading) {
    constexpr unsigned char kHalfU = 0xB3, kVoicedMark = 0xDE, kMiddleDot = 0xA5, kLongVowel = 0xB0;
    constexpr std::string_view kFullVu = "\x83\x94", kFullMiddleDot = "\x81\x45";
    std::string out;
    std::string plain;  // the run being gathered for NormalizeAddressText
    const auto flush = [&] {
        out += NormalizeAddressText(plain);
        plain.clear();
    };
    bool bAfterKana = false;  // the last character is a kana or a long-vowel mark
    for (std::size_t i = 0; i < reading.size(); ++i) {
        const auto b = static_cast<unsigned char>(reading[i]);
        if (IsDBCSLeadByte(b) && i + 1 < reading.size()) {
            plain += reading.substr(i, 2);
            ++i;
            bAfterKana = false;
        } else if (b == kHalfU && i + 1 < reading.size() &&
                   static_cast<unsigned char>(reading[i + 1]) == kVoicedMark) {
            flush();
            out += kFullVu;
            ++i;
            bAfterKana = true;
        } else if (b == kMiddleDot) {
            flush();
            out += kFullMiddleDot;
            bAfterKana = false;
        } else {
            const bool bKana = b >= 0xA6 && b <= 0xDF;
            plain += static_cast<char>(b == '-' && bAfterKana ? kLongVowel : b);
            bAfterKana = bKana || (b == '-' && bAfterKana);
        }
    }
    flush();
    return out;
}

std::string NormalizeAddressText(std::string& text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (std::size_t pos = 0; pos < text.size();) {
        // A run of double-byte characters is copied as it is, in one piece.
        std::size_t end = pos;
        while (end + 1 < text.size() && IsDBCSLeadByte(static_cast<unsigned char>(text[end])))
            end += 2;
        if (end > pos) {
            result.append(text, pos, end - pos);
            pos = end;
            continue;
        }
        pos += AppendNormalizedChar(text, pos, result);
    }
    text.clear();
    return result;
}

namespace {

constexpr int kSpaceUnit = 0x8140;        // 　
constexpr int kFullWidthHyphen = 0x817C;  // －

// Units written for a hyphen: ー ― ‐ ─ ━ (and 「－」 itself).
constexpr int kHyphenLikeUnits[] = {0x815B, 0x815C, 0x815D, 0x817C, 0x849F, 0x84AA};

bool IsHyphenLike(int unit) {
    for (int hyphen : kHyphenLikeUnits) {
        if (unit == hyphen) return true;
    }
    return false;
}

bool IsNumeralCode(int unit) {
    if (unit < 0 || unit >= 0x10000) return false;
    const char bytes[2] = {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    return IsNumeralUnit(std::string_view(bytes, 2));
}

// Full-width digits and Latin letters: a space between two of them keeps two numbers apart.
bool IsDigitOrLetter(int unit) {
    return (unit >= 0x824F && unit <= 0x8258) || (unit >= 0x8260 && unit <= 0x8279) ||
           (unit >= 0x8281 && unit <= 0x829A);
}

}  // namespace

void FoldForComparison(std::string_view text, std::string& folded, std::vector<FoldGap>& gaps) {
    folded.clear();
    gaps.clear();
    std::size_t run = 0;  // the start of the text not yet copied
    const auto copyRun = [&](std::size_t end) {
        folded.append(text.substr(run, end - run));
        run = end;
    };
    int last = kNoUnit;  // the last unit kept
    for (std::size_t pos = 0; pos < text.size();) {
        const int unit = UnitCodeAt(text, pos);
        // Spaces and hyphens all have the lead byte 0x81 or 0x84.
        if ((unit >> 8) != 0x81 && (unit >> 8) != 0x84) {
            last = unit;
            pos += 2;
            continue;
        }
        if (unit == kSpaceUnit) {
            std::size_t next = pos + 2;
            while (UnitCodeAt(text, next) == kSpaceUnit) next += 2;
            // One space stands for a run between two digits or letters; other runs go.
            const std::size_t keep =
                IsDigitOrLetter(last) && IsDigitOrLetter(UnitCodeAt(text, next)) ? 2 : 0;
            copyRun(pos + keep);
            if (next - pos > keep) {
                gaps.push_back({static_cast<std::uint32_t>(folded.size()),
                                static_cast<std::uint32_t>(next - pos - keep)});
            }
            run = next;
            if (keep) last = unit;
            pos = next;
            continue;
        }
        if (IsHyphenLike(unit) && unit != kFullWidthHyphen && IsNumeralCode(last)) {
            copyRun(pos);
            folded.append("\x81\x7C");
            run = pos + 2;
        }
        last = unit;
        pos += 2;
    }
    copyRun(text.size());
}

std::size_t TextOffsetOf(const std::vector<FoldGap>& gaps, std::size_t pos) {
    std::size_t offset = pos;
    for (const FoldGap& gap : gaps) {
        if (gap.nAt > pos) break;
        offset += gap.nBytes;
    }
    return offset;
}
