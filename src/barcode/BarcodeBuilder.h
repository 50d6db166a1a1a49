// The Japan Post customer barcode as a character string: the seven postal-code digits, the address
// display number read from the rest of the address (block, lot, house and room numbers and the
// letters among them), CC4 fill or a cut to 20 characters, and a mod-19 check character.
//
// Characters of the string and their values for the check:
//   '0'..'9' digits 0..9, '-' hyphen 10, 'a'..'h' control codes CC1..CC8 11..18.
// The string holds neither start nor stop code; src/render/ turns it into bars.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CBarcodeBuilder {
public:
    static constexpr int kBarcodeDataLength = 20;  // 7 postal-code digits + 13 display-number chars
    static constexpr int kBarcodeLength = kBarcodeDataLength + 1;  // and the check character

    // True when a resolved code earns a barcode: seven characters without its "-", not ending "00".
    static bool PostCodeTakesBarcode(std::string_view szPostCode);

    // The barcode string for a resolved postal code ("100-0013") and the normalised rest of the
    // address. Any bytes are accepted in szAddress2. Returns "" when the code without its "-" is
    // not seven ASCII digits (a damaged dictionary can hold such codes).
    std::string BuildBarcode(std::string_view szPostCode, std::string_view szAddress2);

    // The next token of the address display number at m_nBarPos: a decimal number, one ASCII
    // character, or "-". Advances m_nBarPos by at least one character.
    // REQUIRES: m_nBarPos is below the byte length of m_strBarWork.
    std::string ReadBarToken();

    // The next character at m_nBarPos, in its ASCII form where BarAsciiForms has one and with
    // ASCII letters in capitals; advances m_nBarPos by its bytes. "" at the end of the text.
    std::string ReadBarChar();

    // The check character that brings a sum of character values to a multiple of 19.
    static char BarcodeCheckChar(std::int64_t sum);

    // The value of one barcode character for the check: 0..18, and 0 for any other character.
    static int BarcodeCharValue(char c);

    std::string m_strBarWork;  // the text being worked on: the rest of the address, then each pass
    std::int32_t m_nBarPos = 0;  // byte position in m_strBarWork of the next character to read
};

// One full-width character with an ASCII replacement, as a code page 932 code (lead << 8 | trail).
struct BarAsciiForm {
    std::uint16_t wChar;
    char chAscii;
};

extern const BarAsciiForm BarAsciiForms[68];
