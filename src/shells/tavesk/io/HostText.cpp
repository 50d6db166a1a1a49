/*
 * Converts between host text, the control's code page 932 and the UTF-8 of JSON. Where both sides
 * already share an encoding, the bytes are copied as they are and not checked.
 */
#include "io/HostText.h"

#include "platform/Codepage.h"
#include "platform/MbString.h"

std::optional<TextEncoding> ParseEncodingName(std::string_view name) {
    for (std::string_view utf8 : {"utf-8", "utf8"}) {
        if (CompareNoCase(name, utf8) == 0) return TextEncoding::utf8;
    }
    // These names all select the same code page. The whole name must match, and an unknown one
    // gives nullopt rather than a default.
    for (std::string_view cp932 : {"cp932", "shift_jis", "sjis", "windows-31j"}) {
        if (CompareNoCase(name, cp932) == 0) return TextEncoding::cp932;
    }
    return std::nullopt;
}

std::string ToControlText(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? Utf8ToCp932(text) : std::string(text);
}

std::string FromControlText(std::string_view cp932, TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? Cp932ToUtf8(cp932) : std::string(cp932);
}

std::string HostTextToUtf8(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? std::string(text) : Cp932ToUtf8(text);
}

std::string Utf8ToHostText(std::string_view utf8, TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? std::string(utf8) : Utf8ToCp932(utf8);
}
