#include "serve/ServeResponse.h"

#include <boost/beast/http/status.hpp>
#include <string_view>

namespace {

// A field value without surrounding blanks and without any CR or LF, which would end the field
// and let a value (an operator's --cors origin, say) write fields of its own.
void AppendFieldValue(std::string_view value, std::string& out) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    value = value.substr(first, value.find_last_not_of(" \t") - first + 1);
    for (const char c : value) {
        if (c != '\r' && c != '\n') out += c;
    }
}

void AppendField(std::string_view name, std::string_view value, std::string& out) {
    out += name;
    out += ": ";
    AppendFieldValue(value, out);
    out += "\r\n";
}

}  // namespace

void AppendResponseHead(const ServeAnswer& answer, bool keepAlive, std::string& out) {
    const auto status = static_cast<boost::beast::http::status>(answer.nStatus);
    const auto reason = boost::beast::http::obsolete_reason(status);
    out += "HTTP/1.1 ";
    out += std::to_string(answer.nStatus);
    out += ' ';
    out.append(reason.data(), reason.size());
    out += "\r\n";
    if (!answer.contentType.empty()) AppendField("Content-Type", answer.contentType, out);
    for (const auto& [name, value] : answer.headers) AppendField(name, value, out);
    if (!keepAlive) out += "Connection: close\r\n";
    out += "Content-Length: ";
    out += std::to_string(answer.body.size());
    out += "\r\n\r\n";
}
