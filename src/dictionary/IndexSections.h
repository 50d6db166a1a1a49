// The optional sections stored in the index file after the index proper (the format ignores those
// bytes). Each section begins with the same head, so that a reader finds its own by stepping over
// the others, and a reader that knows a section not ignores it:
//   4 bytes   tag
//   16-bit    version
//   32-bit    fingerprint of the index the section was made for (IndexFingerprint)
//   32-bit    byte length L of the body
//   32-bit    a checksum that the section's own reader checks
//   L bytes   the body
// Integers are little-endian. The prefix table ("TVPX", dictionary/PrefixTable.h) comes first; the
// former municipality names ("TVFN", dictionary/FormerNamesSection.h) may follow it; the build
// identity ("TVID", dictionary/BuildIdentity.h) comes last.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dictionary/Records.h"
#include "dictionary/SectionBytes.h"

class CDictionaryImage;

constexpr std::size_t kIndexSectionHeadSize = 4 + 2 + 4 + 4 + 4;

// A 32-bit fingerprint of everything in the index that a section may depend on: the count in use,
// every prefecture's name and range, every municipality's name, offset and count.
std::uint32_t IndexFingerprint(const CHeader& header);

// One section's head as read.
struct CIndexSectionHead {
    std::string_view strTag;
    std::uint16_t wVersion = 0;
    std::uint32_t dwFingerprint = 0;
    std::uint32_t dwLength = 0;
    std::uint32_t dwChecksum = 0;
};

// The head of a section as stored.
std::string EncodeIndexSectionHead(std::string_view tag, std::uint16_t version,
                                   std::uint32_t fingerprint, std::uint32_t length,
                                   std::uint32_t checksum);
// Reads a head from the first kIndexSectionHeadSize bytes of `bytes`; false when they are fewer.
bool DecodeIndexSectionHead(std::string_view bytes, CIndexSectionHead& head);

// The whole of the first section tagged `tag` (head and body) among the image's stored bytes, or
// "" when there is none or the walk to it meets a head whose body runs past the end. Raises
// CFileException when the index file cannot be read.
std::string ReadIndexSection(const CDictionaryImage& image, std::string_view tag);

// The section that names an optional block of the data file (the offices, the readings): a
// 16-byte body, checked by its FNV-1a checksum, of the block's offset and length and two 32-bit
// values of the block's own.
struct CDataBlockSection {
    std::uint32_t dwOffset = 0;
    std::uint32_t dwLength = 0;
    std::uint32_t dwFirst = 0;
    std::uint32_t dwSecond = 0;

    // Whether the block lies inside a data file of `dataLength` bytes.
    bool LiesWithin(std::uint64_t dataLength) const {
        return dwOffset <= dataLength && dwLength <= dataLength - dwOffset;
    }
};
// Its head and body as stored.
std::string EncodeDataBlockSection(const CHeader& header, std::string_view tag,
                                   std::uint16_t version, const CDataBlockSection& section);
// The image's first section `tag`, or nothing when there is none or it is of another version (a
// later writer's, left alone). One cut short, changed or made for another index calls `damaged`
// with what is wrong, which must raise.
std::optional<CDataBlockSection> ReadDataBlockSection(
    const CDictionaryImage& image, std::string_view tag, std::uint16_t version,
    const std::function<void(const std::string&)>& damaged);
