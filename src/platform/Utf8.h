// A code point written as UTF-8: for the code page converter and the text the shells decode.
#pragma once

#include <cstdint>
#include <string>

// Appends one code point as UTF-8 (1 to 4 bytes).
void AppendUtf8(std::uint32_t cp, std::string& out);
