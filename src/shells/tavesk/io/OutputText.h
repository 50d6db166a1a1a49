// Writing results: one line of host text on standard output, and JSON lines (always built as UTF-8,
// written in the host encoding).
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "io/HostText.h"

// Writes text and "\n" to file.
void WriteLine(std::FILE* file, const std::string& text);
// The JSON text of value on one line, in the host encoding. Invalid UTF-8 cannot come out of it.
std::string JsonLine(const nlohmann::ordered_json& value, TextEncoding encoding);
