// The columns of a row that a batch reads, as people name them on the command line: by number from
// 1, by letter as a spreadsheet shows them ("C", "AA"), or by the header's name, where a byte order
// mark, spaces around it, full-width letters and letter case do not count. Several, separated by
// ",", are joined into one value in their order (forms often split an address).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A column that the command line names and the file does not have; the message says which, and
// lists the header's columns.
class CColumnError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CColumnSpec {
public:
    // The --column text (UTF-8). Throws CColumnError for an empty item or a number 0.
    explicit CColumnSpec(std::string_view text);

    // Some item is a name, so the first row is the header.
    bool NamesAny() const;
    // The 0-based indexes, in order: names looked up in header (UTF-8 fields; empty without a
    // header), letters and numbers checked against fieldCount (the header's, or the first row's).
    // Throws CColumnError.
    std::vector<std::size_t> Resolve(const std::vector<std::string>& header,
                                     std::size_t fieldCount) const;

private:
    std::vector<std::string> m_items;
};

// A name folded for comparison: mark taken off, spaces trimmed, full-width ASCII as ASCII, letter
// case lowered.
std::string FoldColumnName(std::string_view utf8);
