// UTF-8 written from code points, for the text the program converts itself.
#pragma once

#include <cstdint>
#include <string>

// Appends one code point as UTF-8 (1 to 4 bytes).
void AppendUtf8(std::uint32_t cp, std::string& out);
