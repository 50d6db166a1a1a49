// The build identity that ties a data file to the index written with it, so that an index of one
// build beside a data file of another (a half-finished replacement, files copied from two places)
// is refused instead of answered from.
//
// The identity is 16 bytes: a 64-bit FNV-1a digest of the data file's content before the trailer,
// its length, and the fingerprint of the index proper (dictionary/IndexSections.h). Two builds that
// write the same data file thus get the same identity, and any other pair differs.
//
// Index section "TVID" (version 1, checksum FNV-1a of the body), the last section: the identity,
// then the edition (YYYY-MM-DD, or empty when the build knew none) as a length byte and the bytes.
//
// Data file trailer, the last kBuildTrailerSize bytes, after the last block (no index offset points
// there):
//   4 bytes    "TVID"
//   16-bit     version 1
//   16 bytes   the identity
//   10 bytes   the edition, padded with 0 bytes
//   32-bit     the data file's length before the trailer
//   32-bit     FNV-1a of the 36 bytes before it
// Readers that know neither ignore both. A reader that finds the section reads the trailer with
// one positioned read when it opens the dictionary; an index without the section is opened as
// before.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/Records.h"

class CDictionaryImage;

constexpr std::size_t kBuildTrailerSize = 40;

struct CBuildIdentity {
    std::array<unsigned char, 16> m_id{};
    std::string m_strEdition;  // YYYY-MM-DD or ""

    bool operator==(const CBuildIdentity&) const = default;
};

// Collects the data file's bytes, in file order, as the builder writes them.
class CDataDigest {
public:
    void Add(std::string_view bytes);
    // The identity of a data file of `dataLength` bytes (before its trailer) for the index
    // `header`.
    CBuildIdentity Identity(std::uint32_t dataLength, const CHeader& header,
                            const std::string& edition) const;

private:
    std::uint64_t m_qwHash = 14695981039346656037ull;
};

std::string EncodeBuildIdentitySection(const CHeader& header, const CBuildIdentity& identity);
std::string EncodeBuildTrailer(const CBuildIdentity& identity, std::uint32_t dataLength);

// Empty when the image's two files belong together or its index records no identity; otherwise
// why they are refused, naming both files (as the caller gives them) and their editions. Raises
// CFileException when either file cannot be read.
std::string CheckBuildIdentity(const CDictionaryImage& image, const std::string& indexPath,
                               const std::string& dataPath);
