// Writing results: one line of host text on standard output, JSON lines (always built as UTF-8,
// written in the host encoding), the one JSON shape of an error, and the program's error lines on
// standard error.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "io/HostText.h"

// Writes text and "\n" to file.
void WriteLine(std::FILE* file, const std::string& text);
// The JSON text of value on one line, in the host encoding. Invalid UTF-8 cannot come out of it.
std::string JsonLine(const nlohmann::ordered_json& value, TextEncoding encoding);

// An error as every JSON answer gives it (`tavesk host`, `tavesk serve`): {"code":…,"message":…},
// the code a short fixed name ("bad-json", "not-found", …), the message a sentence (UTF-8).
nlohmann::ordered_json ErrorObject(std::string_view code, std::string_view message);
// The same inside an answer of its own: {"error":{"code":…,"message":…}}.
nlohmann::ordered_json ErrorJson(std::string_view code, std::string_view message);

// An exception's text without the JSON library's tag ("[json.exception.out_of_range.406] "), which
// tells a user nothing.
std::string WithoutLibraryTag(const std::string& what);

// Writes "tavesk: " and the message (host text) and a line end to standard error.
void PrintError(const std::string& message);
