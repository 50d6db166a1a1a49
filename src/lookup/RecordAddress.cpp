/*
 * Joins prefecture, municipality, town and an optional bracketed note into one string.
 * AppendAddress adds to the end of what `out` already holds, so a caller can reuse a buffer, and
 * ComposeAddress wraps it for a fresh string.
 */
#include "lookup/RecordAddress.h"

#include <string_view>

#include "text/Words.h"

namespace {

constexpr std::string_view kNoteOpen = word::kOpenParen;
constexpr std::string_view kNoteClose = word::kCloseParen;

}  // namespace

void AppendAddress(std::string& out, const std::string& prefecture, const std::string& municipality,
                   const CDetail& detail) {
    out.append(prefecture).append(municipality).append(detail.m_strTown);
    if (!detail.m_strNote.empty()) {
        out.append(kNoteOpen).append(detail.m_strNote).append(kNoteClose);
    }
}

std::string ComposeAddress(const std::string& prefecture, const std::string& municipality,
                           const CDetail& detail) {
    std::string result;
    // Reserving the full length first avoids regrowth while appending; the 4 is for the two
    // brackets, each a double-byte character.
    result.reserve(prefecture.size() + municipality.size() + detail.m_strTown.size() +
                   (detail.m_strNote.empty() ? 0 : detail.m_strNote.size() + 4));
    AppendAddress(result, prefecture, municipality, detail);
    return result;
}
