// Text at the program's edge: arguments, standard input and output are UTF-8 (or code page 932 with
// --encoding cp932); the control speaks code page 932. Characters that code page 932 cannot hold
// become "?" on the way in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class TextEncoding { utf8, cp932 };

// The encoding named on the command line ("utf-8", "utf8", "cp932", "shift_jis", any letter case).
std::optional<TextEncoding> ParseEncodingName(std::string_view name);

// Host text → the control's code page 932.
std::string ToControlText(std::string_view text, TextEncoding encoding);
// The control's code page 932 → host text.
std::string FromControlText(std::string_view cp932, TextEncoding encoding);

// Host text ↔ UTF-8, for the JSON that is always built and parsed as UTF-8.
std::string HostTextToUtf8(std::string_view text, TextEncoding encoding);
std::string Utf8ToHostText(std::string_view utf8, TextEncoding encoding);
