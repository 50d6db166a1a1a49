/*
 * Turns a typed postal code into the plain form the searches use, walking code page 932 text by
 * whole characters so that a trail byte is not taken for a character of its own. The text is
 * trimmed, a leading postal mark is dropped, and the rest is rewritten one character at a time.
 * WithoutFirstHyphen builds on that result, so it also removes a hyphen that was typed as a wide
 * dash or a space.
 */
#include "lookup/TypedPostCode.h"

#include "platform/MbString.h"
#include "text/Words.h"

namespace {

using word::kPostMark;
constexpr std::string_view kWideSpace = word::kFullWidthSpace;
constexpr std::string_view kWideDigitLead = "\x82";  // ０..９ are 0x824F..0x8258
// The double-byte characters typed for a hyphen: － (also U+2212 MINUS SIGN), ー, ‐, ―.
constexpr std::string_view kWideHyphens[] = {word::kDash, word::kLongVowelMark, word::kHyphen,
                                             word::kHorizontalBar};
constexpr char kNarrowLongVowel = '\xB0';  // ｰ

// The length of the space at `at` of `text`, or 0.
std::size_t SpaceAt(std::string_view text, std::size_t at) {
    // Answering 0 at the end of the text is what stops the loops that skip spaces.
    if (at >= text.size()) return 0;
    if (text[at] == ' ' || text[at] == '\t') return 1;
    return text.substr(at, 2) == kWideSpace ? 2 : 0;
}

// `text` without the spaces at either end.
std::string_view Trim(std::string_view text) {
    std::size_t start = 0;
    while (std::size_t n = SpaceAt(text, start)) start += n;
    std::size_t end = start;  // the end of the last character that is no space
    // The end is found by walking forward, since bytes read backwards are ambiguous: a trail byte
    // 0x81 followed by "@" looks just like the full-width space 0x8140. Text of spaces alone
    // leaves end equal to start, giving an empty view.
    for (std::size_t i = start; i < text.size();) {
        const std::size_t n = SpaceAt(text, i);
        const std::size_t step = n ? n : MbCharLength(text, i);
        if (!n) end = i + step;
        i += step;
    }
    return text.substr(start, end - start);
}

bool IsThreeDigits(std::string_view code) {
    return code.size() == 3 && code.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string NormalizeTypedPostCode(std::string_view typed) {
    std::string_view text = Trim(typed);
    // The second Trim removes spaces between the mark and the first digit.
    if (text.substr(0, 2) == kPostMark) text = Trim(text.substr(2));
    std::string code;
    code.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // 「100 0005」: a space between the two parts stands for the hyphen.
        if (const std::size_t space = SpaceAt(text, i); space && IsThreeDigits(code)) {
            while (std::size_t more = SpaceAt(text, i)) i += more;
            code += '-';
            continue;
        }
        const std::size_t n = MbCharLength(text, i);
        const std::string_view c = text.substr(i, n);
        i += n;
        // Requiring n == 2 ensures that c[1] exists, as a lead byte at the very end has length 1.
        // For 0x8254 the offset 0x54 - 0x4F is 5, giving "5".
        if (n == 2 && c.substr(0, 1) == kWideDigitLead && c[1] >= '\x4F' && c[1] <= '\x58') {
            code += static_cast<char>('0' + (c[1] - '\x4F'));
        } else if (c.size() == 1 && c[0] == kNarrowLongVowel) {
            code += '-';
        } else if (n == 2 && (c == kWideHyphens[0] || c == kWideHyphens[1] ||
                              c == kWideHyphens[2] || c == kWideHyphens[3])) {
            code += '-';
        } else {
            code.append(c);
        }
    }
    return code;
}

bool IsCodeOfDigits(std::string_view code) {
    // An empty code passes this test, as do hyphens in any number or position.
    return code.find_first_not_of("0123456789-") == std::string_view::npos;
}

std::string WithoutFirstHyphen(const std::string& typed) {
    const std::string code = NormalizeTypedPostCode(typed);
    const std::size_t hyphen = MbFind(code, '-');
    if (hyphen == std::string::npos) return code;
    // Later hyphens stay: "100-0005" becomes "1000005", but "1-2-3" becomes "12-3".
    return code.substr(0, hyphen) + code.substr(hyphen + 1);
}
