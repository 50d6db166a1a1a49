// The edition of a dictionary: which of Japan Post's files it was built from and their dates.
//
// Index section "TVED" (dictionary/IndexSections.h; version 1, the checksum FNV-1a of the body):
// a count byte, then per source a kind byte (0 the area file
// KEN_ALL, 1 the office file JIGYOSYO), its edition date (YYYY-MM-DD), its file name as the file
// system spells it (with the zip member after a "/") as strings of a length byte and the bytes, and
// its record count in 32 bits. The builder writes it together with the offices: a dictionary built
// from KEN_ALL alone records no edition here (its build identity, dictionary/BuildIdentity.h, still
// names the area file's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/DictionaryImage.h"

struct CSourceEdition {
    enum EKind : std::uint8_t { areas = 0, offices = 1 };
    EKind m_kind = areas;
    std::string m_strDate;  // YYYY-MM-DD
    std::string m_strName;
    std::uint32_t m_dwRecords = 0;

    bool operator==(const CSourceEdition&) const = default;
};

std::string EncodeEditionSection(const CHeader& header, const std::vector<CSourceEdition>& sources);
// The sources the image's dictionary records; none when it records no edition or the section is
// damaged or made for another index (an edition is information, not data any answer depends
// on).
std::vector<CSourceEdition> ReadEditions(const CDictionaryImage& image);
