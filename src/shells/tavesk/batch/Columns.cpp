/*
 * Turns the text of the column option into 0-based field indexes. The constructor splits the text
 * at commas and rejects blank items and the number 0, so Resolve can rely on every stored item
 * being usable. Resolve tries an item as a header name first, unless it is all digits, and then as
 * a number or as capital letters. Both sides of a name comparison pass through FoldColumnName,
 * while the digit and letter tests look at the item as typed.
 */
#include "batch/Columns.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace {

bool IsAllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A spreadsheet's column letters: one to three capitals.
bool IsColumnLetters(std::string_view text) {
    return !text.empty() && text.size() <= 3 &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
}

// Counts in base 26 with digits 1 to 26, so there is no zero letter: "C" gives 3 - 1 = 2 and "AA"
// gives 1 * 26 + 1 - 1 = 26, the column after "Z". Empty text would wrap round at the subtraction;
// IsColumnLetters rules that out beforehand.
std::size_t LettersIndex(std::string_view letters) {
    std::size_t n = 0;
    for (char c : letters) n = n * 26 + static_cast<std::size_t>(c - 'A' + 1);
    return n - 1;
}

// The next character of UTF-8 text at i (a byte that begins none is itself).
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken as a single byte, so the loop below does
    // not read past the end.
    if (i + length > text.size()) length = 1;
    if (length == 1) {
        ++i;
        return b;
    }
    // Keeps the payload bits of the lead byte: for a length of 3 the mask is 0xFF >> 4 = 0x0F.
    std::uint32_t cp = b & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        cp = (cp << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    }
    i += length;
    return cp;
}

std::vector<std::string> SplitItems(std::string_view text) {
    std::vector<std::string> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is still huge, and substr cuts it to the end of the
        // text. "a,,b" yields an empty item in the middle, which the constructor then refuses.
        items.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

std::string HeaderList(const std::vector<std::string>& header) {
    std::string list;
    for (const std::string& name : header) {
        if (!list.empty()) list += ", ";
        list += FoldColumnName(name).empty() ? "\"\"" : name;
    }
    return list;
}

}  // namespace

std::string FoldColumnName(std::string_view utf8) {
    std::string folded;
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = NextCodePoint(utf8, i);
        if (cp == 0xFEFF) continue;
        if (cp == 0x3000) cp = ' ';
        // Full-width forms lie 0xFEE0 above ASCII: U+FF21 becomes 0x41, "A". This has to precede
        // the lowering of case, which knows only ASCII capitals.
        if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFF01 - 0x21;
        if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
        AppendUtf8(cp, folded);
    }
    // Trimming comes after the folding, so an ideographic space at either end, by now a plain one,
    // goes too. Spaces inside the name stay.
    const std::size_t first = folded.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return folded.substr(first, folded.find_last_not_of(" \t") - first + 1);
}

CColumnSpec::CColumnSpec(std::string_view text) : m_items(SplitItems(text)) {
    for (const std::string& item : m_items) {
        if (FoldColumnName(item).empty()) {
            throw CColumnError("--column wants a name, number or letter for each column, not \"" +
                               std::string(text) + "\"");
        }
        // The length is tested first: nine digits at most keep std::stoul within range, here and
        // in Resolve.
        if (IsAllDigits(item) && (item.size() > 9 || std::stoul(item) == 0)) {
            throw CColumnError("--column wants a column number from 1, not " + item);
        }
    }
}

// "C" does not count as a name, but "c" and "AAAA" do, since column letters are one to three
// capitals.
bool CColumnSpec::NamesAny() const {
    for (const std::string& item : m_items) {
        if (!IsAllDigits(item) && !IsColumnLetters(item)) return true;
    }
    return false;
}

std::vector<std::size_t> CColumnSpec::Resolve(const std::vector<std::string>& header,
                                              std::size_t fieldCount) const {
    std::vector<std::size_t> indexes;
    for (const std::string& item : m_items) {
        const std::string wanted = FoldColumnName(item);
        // The header's size stands for "not found". With an empty header every item therefore goes
        // on to the number and letter branch.
        std::size_t index = header.size();
        // A header field called "ID" wins over the column letters ID, whereas a field called "2"
        // cannot be reached by its name: digits are always a position.
        for (std::size_t i = 0; i < header.size() && !IsAllDigits(item); ++i) {
            if (FoldColumnName(header[i]) == wanted) {
                index = i;
                break;
            }
        }
        if (index == header.size()) {
            if (IsAllDigits(item)) {
                index = std::stoul(item) - 1;
            } else if (IsColumnLetters(item)) {
                index = LettersIndex(item);
            } else {
                throw CColumnError("no column " + item +
                                   " in the header; its columns: " + HeaderList(header));
            }
            // Only positions need this check, as a name match already lies within the header. "3"
            // becomes index 2 and fails when there are two fields.
            if (index >= fieldCount) {
                std::string why =
                    "no column " + item + ": the " + (header.empty() ? "first row" : "header") +
                    " has " + std::to_string(fieldCount) + " column" + (fieldCount == 1 ? "" : "s");
                if (!header.empty()) why += " (" + HeaderList(header) + ")";
                throw CColumnError(why);
            }
        }
        indexes.push_back(index);
    }
    return indexes;
}
