#include "io/JsonText.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "io/EncodedText.h"

namespace {

constexpr std::size_t kInitialBytes = 4096;

// The escape nlohmann writes for a byte below 0x20, a quote or a backslash; null for any other.
const char* ShortEscape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            return nullptr;
    }
}

bool NeedsEscape(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\'; }

// value with each byte below 0x20, quote and backslash escaped; the runs between them appended
// whole.
void AppendEscaped(std::string_view value, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!NeedsEscape(value[i])) continue;
        out.append(value.data() + start, i - start);
        start = i + 1;
        const auto byte = static_cast<unsigned char>(value[i]);
        if (const char* escape = ShortEscape(byte)) {
            out += escape;
        } else {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    out.append(value.data() + start, value.size() - start);
}

}  // namespace

void CJsonText::Separate() {
    // Room for a usual answer at once, rather than growing into it a step at a time.
    if (m_strText.capacity() < kInitialBytes) m_strText.reserve(kInitialBytes);
    if (m_bAfterValue) m_strText += ',';
    m_bAfterValue = false;
}

CJsonText& CJsonText::BeginObject() {
    Separate();
    m_strText += '{';
    return *this;
}

CJsonText& CJsonText::EndObject() {
    m_strText += '}';
    m_bAfterValue = true;
    return *this;
}

CJsonText& CJsonText::BeginArray() {
    Separate();
    m_strText += '[';
    return *this;
}

CJsonText& CJsonText::EndArray() {
    m_strText += ']';
    m_bAfterValue = true;
    return *this;
}

CJsonText& CJsonText::Key(std::string_view key) {
    String(key);
    m_strText += ':';
    m_bAfterValue = false;
    return *this;
}

CJsonText& CJsonText::String(std::string_view value) {
    Separate();
    if (IsWellFormedUtf8(value)) {
        m_strText += '"';
        AppendEscaped(value, m_strText);
        m_strText += '"';
    } else {
        // Rare: what nlohmann makes of invalid UTF-8 is its own to say.
        m_strText += nlohmann::json(std::string(value))
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    m_bAfterValue = true;
    return *this;
}

std::string CJsonText::Take() {
    m_bAfterValue = false;
    return std::exchange(m_strText, std::string());
}
