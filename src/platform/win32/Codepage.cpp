// Conversion through the system's own code page tables (MultiByteToWideChar/WideCharToMultiByte).
#include "platform/Codepage.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/win32/WideText.h"

namespace {

constexpr UINT kCodePage932 = 932;

// Unicode variants → the code point that code page 932 maps back to the same character.
struct CVariant {
    wchar_t from;
    wchar_t to;
};
constexpr CVariant kVariants[] = {
    {0x301C, 0xFF5E},  // WAVE DASH → FULLWIDTH TILDE (0x8160 ～)
    {0x2212, 0xFF0D},  // MINUS SIGN → FULLWIDTH HYPHEN-MINUS (0x817C －)
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE → PARALLEL TO (0x8161 ∥)
    {0x2014, 0x2015},  // EM DASH → HORIZONTAL BAR (0x815C ―)
    {0x00A2, 0xFFE0},  // CENT SIGN → FULLWIDTH CENT SIGN (0x8191 ￠)
    {0x00A3, 0xFFE1},  // POUND SIGN → FULLWIDTH POUND SIGN (0x8192 ￡)
    {0x00AC, 0xFFE2},  // NOT SIGN → FULLWIDTH NOT SIGN (0x81CA ￢)
};

wchar_t Cp932Variant(wchar_t ch) {
    for (const CVariant& v : kVariants) {
        if (v.from == ch) return v.to;
    }
    return ch;
}

// The API counts in int; longer text is cut at INT_MAX units rather than overflowing.
int ApiLength(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX / 2)); }

std::wstring MultiByteToWide(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), ApiLength(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), ApiLength(text.size()), wide.data(), n);
    return wide;
}

std::string WideToMultiByte(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) return {};
    // A default character may only be given for code pages other than UTF-8.
    const char* defaultChar = codePage == CP_UTF8 ? nullptr : "?";
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), ApiLength(wide.size()), nullptr, 0,
                                      defaultChar, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), ApiLength(wide.size()), text.data(), n,
                        defaultChar, nullptr);
    return text;
}

}  // namespace

std::string WideToCp932(std::wstring_view wide) {
    std::wstring mapped(wide);
    std::transform(mapped.begin(), mapped.end(), mapped.begin(), Cp932Variant);
    return WideToMultiByte(kCodePage932, mapped);
}

std::wstring Cp932ToWide(std::string_view cp932) { return MultiByteToWide(kCodePage932, cp932); }

std::string Utf8ToCp932(std::string_view utf8) {
    return WideToCp932(MultiByteToWide(CP_UTF8, utf8));
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return WideToMultiByte(CP_UTF8, Cp932ToWide(cp932));
}
