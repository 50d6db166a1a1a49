// The former municipality names that a dictionary keeps (those of the mergers and renames in the
// change list it was built with that no current municipality of the prefecture still uses), each
// with its successors, as the section of the index file stores them.
//
// Stored form, a section after the index proper (dictionary/IndexSections.h), integers
// little-endian:
//   head      tag "TVFN", version 1, the index's fingerprint, body length, FNV-1a of the body
//   body      16-bit count of names, then each name:
//               8-bit    its prefecture entry (0..46)
//               8-bit    byte length n of its name (1..255), then the n bytes (code page 932) as
//                        the change list writes it, with its district: 「幡豆郡一色町」
//               8-bit    count of successors (1..255), then each successor:
//                          8-bit   count of its municipality entries (1..255), then each entry
//                                  as 16 bits: one entry, or the wards of a designated city
// A section that breaks any of this, belongs to another index or runs past the stored bytes is
// no section: the dictionary then knows no former names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/Records.h"

class CDictionaryImage;

struct CFormerName {
    int nPrefecture = -1;
    std::string strName;
    // Each successor as its municipality entries: one, or the wards of a designated city.
    std::vector<std::vector<int>> aSuccessors;
};

// The limits of the stored form.
constexpr std::size_t kMaxFormerNames = 65535;
constexpr std::size_t kMaxFormerNameBytes = 255;
constexpr std::size_t kMaxFormerSuccessors = 255;
constexpr std::size_t kMaxSuccessorEntries = 255;

// The section's bytes, head included, for `names` (which must fit the stored form's limits).
std::string EncodeFormerNames(const CHeader& header, const std::vector<CFormerName>& names);
// Reads a whole section (head and body). False, leaving `names` unchanged, unless it is sound and
// made for `header`.
bool DecodeFormerNames(std::string_view section, const CHeader& header,
                       std::vector<CFormerName>& names);
// The names the image's index stores; none when it stores none or a damaged section. Raises
// CFileException when the index file cannot be read.
std::vector<CFormerName> ReadFormerNames(const CDictionaryImage& image);
