#include "barcode/BarcodeBuilder.h"

#include <algorithm>
#include <limits>

#include "platform/MbString.h"

// clang-format off
constexpr BarAsciiForm BarAsciiForms[68] = {
    {0x8260, 'A'},  // Ａ
    {0x8261, 'B'},  // Ｂ
    {0x8262, 'C'},  // Ｃ
    {0x8263, 'D'},  // Ｄ
    {0x8264, 'E'},  // Ｅ
    {0x8265, 'F'},  // Ｆ
    {0x8266, 'G'},  // Ｇ
    {0x8267, 'H'},  // Ｈ
    {0x8268, 'I'},  // Ｉ
    {0x8269, 'J'},  // Ｊ
    {0x826A, 'K'},  // Ｋ
    {0x826B, 'L'},  // Ｌ
    {0x826C, 'M'},  // Ｍ
    {0x826D, 'N'},  // Ｎ
    {0x826E, 'O'},  // Ｏ
    {0x826F, 'P'},  // Ｐ
    {0x8270, 'Q'},  // Ｑ
    {0x8271, 'R'},  // Ｒ
    {0x8272, 'S'},  // Ｓ
    {0x8273, 'T'},  // Ｔ
    {0x8274, 'U'},  // Ｕ
    {0x8275, 'V'},  // Ｖ
    {0x8276, 'W'},  // Ｗ
    {0x8277, 'X'},  // Ｘ
    {0x8278, 'Y'},  // Ｙ
    {0x8279, 'Z'},  // Ｚ
    {0x8281, 'A'},  // ａ
    {0x8282, 'B'},  // ｂ
    {0x8283, 'C'},  // ｃ
    {0x8284, 'D'},  // ｄ
    {0x8285, 'E'},  // ｅ
    {0x8286, 'F'},  // ｆ
    {0x8287, 'G'},  // ｇ
    {0x8288, 'H'},  // ｈ
    {0x8289, 'I'},  // ｉ
    {0x828A, 'J'},  // ｊ
    {0x828B, 'K'},  // ｋ
    {0x828C, 'L'},  // ｌ
    {0x828D, 'M'},  // ｍ
    {0x828E, 'N'},  // ｎ
    {0x828F, 'O'},  // ｏ
    {0x8290, 'P'},  // ｐ
    {0x8291, 'Q'},  // ｑ
    {0x8292, 'R'},  // ｒ
    {0x8293, 'S'},  // ｓ
    {0x8294, 'T'},  // ｔ
    {0x8295, 'U'},  // ｕ
    {0x8296, 'V'},  // ｖ
    {0x8297, 'W'},  // ｗ
    {0x8298, 'X'},  // ｘ
    {0x8299, 'Y'},  // ｙ
    {0x829A, 'Z'},  // ｚ
    {0x824F, '0'},  // ０
    {0x8250, '1'},  // １
    {0x8251, '2'},  // ２
    {0x8252, '3'},  // ３
    {0x8253, '4'},  // ４
    {0x8254, '5'},  // ５
    {0x8255, '6'},  // ６
    {0x8256, '7'},  // ７
    {0x8257, '8'},  // ８
    {0x8258, '9'},  // ９
    {0x8195, '&'},  // ＆
    {0x815E, '/'},  // ／
    {0x8144, '.'},  // ．
    {0x817C, '-'},  // －
    {0x8145, '.'},  // ・
    {0x8140, '-'},  // full-width space
};
// clang-format on

namespace {

// Characters are compared as code page 932 codes (lead << 8 | trail), as in BarAsciiForms.

// Kanji numerals, by value: "一" .. "九" are 1 .. 9.
constexpr std::uint16_t kKanjiDigits[9] = {
    0x88EA,  // 一
    0x93F1,  // 二
    0x8E4F,  // 三
    0x8E6C,  // 四
    0x8CDC,  // 五
    0x985A,  // 六
    0x8EB5,  // 七
    0x94AA,  // 八
    0x8BE3,  // 九
};
constexpr std::uint16_t kKanjiZero = 0x815A;  // 〇

struct KanjiUnit {
    std::uint16_t wChar;
    int nValue;
};
constexpr KanjiUnit kKanjiUnits[3] = {
    {0x8F5C, 10},    // 十
    {0x9553, 100},   // 百
    {0x90E7, 1000},  // 千
};
constexpr std::uint16_t kKanjiMan = 0x969C;  // 万

// Address units that mark the kanji number before them as an address number.
constexpr std::uint16_t kAddressUnits[6] = {
    0x929A,  // 丁
    0x94D4,  // 番
    0x8D86,  // 号
    0x90FC,  // 線
    0x82CC,  // の
    0x836D,  // ノ
};
constexpr std::uint16_t kChi = 0x926E;   // 地, an address unit only as 「地割」
constexpr std::uint16_t kWari = 0x8A84;  // 割

// The code of a two-byte character, 0 for anything else.
std::uint16_t CodeOf(std::string_view s) {
    if (s.size() != 2) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[0]) << 8 |
                                      static_cast<unsigned char>(s[1]));
}

// Kanji numbers saturate here instead of overflowing: a run of numerals in any text stays defined.
constexpr std::int64_t kMaxKanjiNumber = std::numeric_limits<std::int32_t>::max();

// The longest work text that m_nBarPos can address.
constexpr std::size_t kMaxBarWorkBytes = std::numeric_limits<std::int32_t>::max();

int KanjiDigitValue(std::uint16_t wChar) {
    for (int i = 0; i < 9; ++i) {
        if (wChar == kKanjiDigits[i]) return i + 1;
    }
    return 0;
}

int KanjiUnitValue(std::uint16_t wChar) {
    for (const KanjiUnit& unit : kKanjiUnits) {
        if (wChar == unit.wChar) return unit.nValue;
    }
    return 0;
}

bool StartsKanjiNumber(std::uint16_t wChar) {
    return KanjiDigitValue(wChar) != 0 || KanjiUnitValue(wChar) != 0 || wChar == kKanjiMan;
}

bool IsAddressUnit(std::uint16_t wChar) {
    return std::find(std::begin(kAddressUnits), std::end(kAddressUnits), wChar) !=
           std::end(kAddressUnits);
}

// BarAsciiForms by code, for the two lead bytes that its characters use (0x81 and 0x82).
struct AsciiFormIndex {
    char aForms[2][256] = {};
};
constexpr AsciiFormIndex MakeAsciiFormIndex() {
    AsciiFormIndex index;
    for (const BarAsciiForm& form : BarAsciiForms) {
        index.aForms[(form.wChar >> 8) - 0x81][form.wChar & 0xFF] = form.chAscii;
    }
    return index;
}
constexpr AsciiFormIndex kAsciiFormIndex = MakeAsciiFormIndex();

char AsciiFormOf(unsigned char lead, unsigned char trail) {
    if (lead != 0x81 && lead != 0x82) return 0;
    return kAsciiFormIndex.aForms[lead - 0x81][trail];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The one-byte characters that the clean-up passes know: digits, letters and the separators.
bool IsBarWorkChar(char c) {
    return IsDigit(c) || IsLetter(c) || c == '-' || c == ' ' || c == '&' || c == '/' || c == '.';
}

// A character that is no kanji number as a token: itself when the clean-up passes know it, else
// "-" like any other character without an ASCII form. Stray single bytes (control bytes, "#",
// half-width kana, a lone lead byte) would otherwise end up in the barcode, which has no such
// characters.
std::string TokenOfCharacter(std::string s) {
    if (s.size() == 1 && IsBarWorkChar(s[0])) return s;
    if (s.empty()) return s;
    return "-";
}

// A run of "-" and spaces becomes one "-"; "&", "/" and "." are dropped without breaking a run.
std::string CollapseSeparators(std::string_view text) {
    std::string out;
    bool inRun = false;
    for (char c : text) {
        if (c == '&' || c == '/' || c == '.') continue;
        const bool isSeparator = c == '-' || c == ' ';
        if (!isSeparator || !inRun) out.push_back(isSeparator ? '-' : c);
        inRun = isSeparator;
    }
    return out;
}

// Letters: a run of two or more becomes one "-"; a single "F" right after a digit is a floor and
// is dropped (with a "-" in its place when a digit follows it: 「１Ｆ２」 is 1-2).
std::string ResolveLetters(std::string_view text) {
    std::string out;
    char held = 0;  // the letter held back, or the "-" that replaced a run of them
    bool heldAfterDigit = false;
    bool lastWasDigit = false;  // whether the last non-letter was a digit
    const auto isFloor = [&] { return held == 'F' && heldAfterDigit; };
    for (char c : text) {
        if (IsLetter(c)) {
            if (held == 0) {
                held = c;
                heldAfterDigit = lastWasDigit;
            } else {
                held = '-';
                heldAfterDigit = false;
            }
            continue;
        }
        if (held != 0) {
            if (!isFloor()) {
                out.push_back(held);
            } else if (IsDigit(c)) {
                out.push_back('-');
            }
            held = 0;
        }
        out.push_back(c);
        lastWasDigit = IsDigit(c);
    }
    if (held != 0 && !isFloor()) out.push_back(held);
    return out;
}

std::string CollapseHyphens(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '-' || out.empty() || out.back() != '-') out.push_back(c);
    }
    return out;
}

// One "-" off the front, then one off the end.
std::string TrimEndHyphens(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (!text.empty() && text.back() == '-') text.remove_suffix(1);
    return std::string(text);
}

// A "-" between a letter and a digit or letter, on either side, goes: 「１２－Ａ－３」 is 12A3.
std::string DropHyphensBesideLetters(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-' && i > 0 && i + 1 < text.size()) {
            const char before = text[i - 1];
            const char after = text[i + 1];
            const bool beforeCounts = IsLetter(before) || IsDigit(before);
            const bool afterCounts = IsLetter(after) || IsDigit(after);
            if (beforeCounts && afterCounts && (IsLetter(before) || IsLetter(after))) continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Each letter becomes its control code and a digit: A..J a0..a9, K..T b0..b9, U..Z c0..c5.
std::string EncodeLetters(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (!IsLetter(c)) {
            out.push_back(c);
            continue;
        }
        const int index = c - 'A';
        out.push_back(static_cast<char>('a' + index / 10));
        out.push_back(static_cast<char>('0' + index % 10));
    }
    return out;
}

// The code without its first "-".
std::string PostCodeDigits(std::string_view szPostCode) {
    std::string digits(szPostCode);
    const std::size_t hyphen = digits.find('-');
    if (hyphen != std::string::npos) digits.erase(hyphen, 1);
    return digits;
}

}  // namespace

bool CBarcodeBuilder::PostCodeTakesBarcode(std::string_view szPostCode) {
    const std::string digits = PostCodeDigits(szPostCode);
    return digits.size() == 7 && digits.compare(5, 2, "00") != 0;
}

std::string CBarcodeBuilder::ReadBarChar() {
    if (m_nBarPos < 0 || static_cast<std::size_t>(m_nBarPos) >= m_strBarWork.size()) return {};
    const auto lead = static_cast<unsigned char>(m_strBarWork[m_nBarPos++]);
    if (IsDBCSLeadByte(lead) && static_cast<std::size_t>(m_nBarPos) < m_strBarWork.size()) {
        const auto trail = static_cast<unsigned char>(m_strBarWork[m_nBarPos++]);
        if (char ascii = AsciiFormOf(lead, trail)) {
            return std::string(1, ascii);
        }
        return std::string{static_cast<char>(lead), static_cast<char>(trail)};
    }
    if (lead >= 'a' && lead <= 'z') return std::string(1, static_cast<char>(lead - 'a' + 'A'));
    return std::string(1, static_cast<char>(lead));
}

std::string CBarcodeBuilder::ReadBarToken() {
    std::string s = ReadBarChar();
    const std::int32_t p0 = m_nBarPos;
    std::uint16_t wChar = CodeOf(s);
    if (!StartsKanjiNumber(wChar)) return TokenOfCharacter(std::move(s));

    std::int64_t total = 0;
    std::int64_t current = 0;
    std::int32_t endPos = p0;  // where the character that ends the number begins
    for (;;) {
        if (const int digit = KanjiDigitValue(wChar)) {
            current = current == 0 ? digit : current * 10 + digit;
        } else if (wChar == kKanjiZero) {
            current *= 10;
        } else if (const int unit = KanjiUnitValue(wChar)) {
            total += (current == 0 ? 1 : current) * unit;
            current = 0;
        } else if (wChar == kKanjiMan) {
            total += current;
            if (total == 0) total = 1;
            total *= 10000;
            current = 0;
        } else {
            break;
        }
        total = std::min(total, kMaxKanjiNumber);
        current = std::min(current, kMaxKanjiNumber);
        endPos = m_nBarPos;
        wChar = CodeOf(ReadBarChar());
    }
    total = std::min(total + current, kMaxKanjiNumber);

    // An address unit after the number: leave the unit (or 「地割」) to be read again, as "-".
    if (IsAddressUnit(wChar) || (wChar == kChi && CodeOf(ReadBarChar()) == kWari)) {
        m_nBarPos = endPos;
        return FormatDecimal(static_cast<std::int32_t>(total));
    }
    // A numeral inside a name: only its first character is consumed, as one "-".
    m_nBarPos = p0;
    return "-";
}

char CBarcodeBuilder::BarcodeCheckChar(std::int64_t sum) {
    const int r = static_cast<int>(((-sum) % 19 + 19) % 19);
    if (r <= 9) return static_cast<char>('0' + r);
    if (r == 10) return '-';
    return static_cast<char>('a' + (r - 11));
}

int CBarcodeBuilder::BarcodeCharValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c == '-') return 10;
    if (c >= 'a' && c <= 'h') return 11 + (c - 'a');
    return 0;
}

std::string CBarcodeBuilder::BuildBarcode(std::string_view szPostCode,
                                          std::string_view szAddress2) {
    m_nBarPos = 0;
    m_strBarWork.assign(szAddress2.substr(0, kMaxBarWorkBytes));

    std::string collected;
    while (static_cast<std::size_t>(m_nBarPos) < m_strBarWork.size()) {
        collected += ReadBarToken();
    }
    m_strBarWork = CollapseSeparators(collected);
    m_strBarWork = ResolveLetters(m_strBarWork);
    m_strBarWork = CollapseHyphens(m_strBarWork);
    m_strBarWork = TrimEndHyphens(m_strBarWork);
    m_strBarWork = DropHyphensBesideLetters(m_strBarWork);
    m_strBarWork = EncodeLetters(m_strBarWork);

    std::string barcode = PostCodeDigits(szPostCode);
    if (barcode.size() != 7 || !std::all_of(barcode.begin(), barcode.end(), IsDigit)) return {};
    barcode += m_strBarWork;
    barcode.resize(kBarcodeDataLength, 'd');  // cut after the 20th character, or fill with CC4

    std::int64_t sum = 0;
    for (char c : barcode) sum += BarcodeCharValue(c);
    barcode.push_back(BarcodeCheckChar(sum));
    return barcode;
}
