/*
 * Formats results and errors as text: JSON is dumped as UTF-8 and then converted to the host
 * encoding, while plain lines are written as given.
 */
#include "io/OutputText.h"

void WriteLine(std::FILE* file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
}

std::string JsonLine(const nlohmann::ordered_json& value, TextEncoding encoding) {
    // The replace handler matters because the default one throws on invalid UTF-8.
    const std::string utf8 = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return Utf8ToHostText(utf8, encoding);
}

nlohmann::ordered_json ErrorObject(std::string_view code, std::string_view message) {
    // The ordered type keeps insertion order, so "code" comes before "message".
    nlohmann::ordered_json error;
    error["code"] = code;
    error["message"] = message;
    return error;
}

nlohmann::ordered_json ErrorJson(std::string_view code, std::string_view message) {
    nlohmann::ordered_json answer;
    answer["error"] = ErrorObject(code, message);
    return answer;
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "tavesk: %s\n", message.c_str());
    std::fflush(stderr);
}

std::string WithoutLibraryTag(const std::string& what) {
    if (!what.starts_with("[json.exception.")) return what;
    // For example, "[json.exception.type_error.302] bad type" becomes "bad type".
    const std::size_t end = what.find("] ");
    return end == std::string::npos ? what : what.substr(end + 2);
}
