// Conversion through the system's own code page tables (MultiByteToWideChar/WideCharToMultiByte).
#include "platform/Codepage.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/Cp932Substitutes.h"
#include "platform/win32/WideText.h"

namespace {

constexpr UINT kCodePage932 = 932;

// `wide` with every character that has a substitute written as it (surrogate pairs decoded first);
// every substitute is a single UTF-16 unit.
std::wstring WithSubstitutes(std::wstring_view wide) {
    std::wstring out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t ch = static_cast<char16_t>(wide[i]);
        const bool pair = ch >= 0xD800 && ch < 0xDC00 && i + 1 < wide.size() &&
                          wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000;
        if (pair)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
        const char32_t substitute = Cp932Substitute(ch);
        if (substitute) {
            out.push_back(static_cast<wchar_t>(substitute));
        } else {
            out.push_back(wide[i]);
            if (pair) out.push_back(wide[i + 1]);
        }
        if (pair) ++i;
    }
    return out;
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
    return WideToMultiByte(kCodePage932, WithSubstitutes(wide));
}

std::wstring Cp932ToWide(std::string_view cp932) { return MultiByteToWide(kCodePage932, cp932); }

std::string Utf8ToCp932(std::string_view utf8) {
    return WideToCp932(MultiByteToWide(CP_UTF8, utf8));
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return WideToMultiByte(CP_UTF8, Cp932ToWide(cp932));
}
