#include "io/OutputText.h"

void WriteLine(std::FILE* file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
}

std::string JsonLine(const nlohmann::ordered_json& value, TextEncoding encoding) {
    const std::string utf8 = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return Utf8ToHostText(utf8, encoding);
}
