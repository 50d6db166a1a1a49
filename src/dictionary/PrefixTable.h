// The postal prefix table: for each of the 1000 first three digits of a postal code, the
// municipalities whose codes can begin with them, as prefecture name + municipality name joined by
// "|" (「北海道札幌市北区|北海道石狩郡当別町」). GetAddress searches only the municipalities that
// the entry of a code names.
//
// The table is derived from the loaded dictionary so that it always agrees with the index: entry n
// names, in index order, every municipality that holds a 7-byte town code whose first three bytes
// read as n. A dictionary writer may store the table in the index file after the 3400th
// municipality record (the index format ignores those bytes); a reader uses it when it is present
// and belongs to the index it was loaded with, and otherwise derives it by reading the data file
// once. Alongside the entries the table keeps which municipality holds which all-digit code, so
// that GetAddress reads only the runs that can answer; that changes no answer, only the reading.
//
// Stored form, at the start of the bytes after the index proper (integers little-endian):
//   4 bytes   tag "TVPX"
//   16-bit    version, 3
//   32-bit    fingerprint of the index the table was derived from (IndexFingerprint,
//             dictionary/IndexSections.h, whose head layout this is)
//   32-bit    byte length L of what follows
//   32-bit    FNV-1a checksum of the directory
//   L bytes   the directory: 1001 records of three 32-bit values, for block n = 0..999 where its
//             entry's bytes begin (counted from the start of the entries), its first code holder,
//             and the FNV-1a checksum of its entry's bytes followed by its holders' bytes (0 in the
//             1001st record, which marks where the last block ends); then the 1000 entries' bytes
//             one after another; then the (code, municipality entry) pairs, 5 bytes each (24-bit
//             code, 16-bit entry), strictly ascending by code then entry. Block n's holders are
//             those whose code begins with the digits of n.
// So a reader checks the directory (12 KB) when it opens the dictionary and each block the first
// time a code needs it: one answer reads no more of the table than its own block.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/IndexSections.h"
#include "dictionary/Records.h"

constexpr int kPrefixEntryCount = 1000;
using PrefixEntries = std::array<std::string, kPrefixEntryCount>;

// The entries, and the all-digit codes of each municipality entry.
class CPrefixTable {
public:
    // False only when municipality entry j holds no record with `code`; always true for a code
    // that is not seven ASCII digits.
    bool MayHold(int j, std::string_view code) const;
    // The same for the number of a code of seven ASCII digits.
    bool MayHoldNumber(int j, std::int32_t number) const;
    // The holders of the codes of entry n, as HolderKey values, ascending.
    std::span<const std::uint64_t> HolderKeys(int n) const;

    PrefixEntries m_aEntries;
    std::vector<std::uint64_t> m_aCodeHolders;  // code * 4096 + j, ascending
};

// A stored table read from the bytes after the index, block by block: opening reads its head and
// directory, and each block is read and checked when it is first needed.
class CStoredPrefixTable {
public:
    // Up to `length` bytes of the stored bytes from `offset`; fewer where they end.
    using Read = std::function<std::string(std::uint64_t offset, std::size_t length)>;

    // One block read: its entry, and its holders as HolderKey values, ascending.
    struct CBlock {
        std::string strEntry;
        std::vector<std::uint64_t> aHolderKeys;
    };

    // False unless the `extraSize` stored bytes begin with a stored table of this version for
    // `header` whose directory checksum holds and whose blocks lie inside them.
    bool Open(const Read& read, std::uint64_t extraSize, const CHeader& header);
    // Reads block n into `block`; false unless it is sound: read whole, its checksum holds and its
    // holders are ascending, of its own codes, and name entries in use.
    bool ReadBlock(int n, const Read& read, CBlock& block) const;

private:
    std::uint32_t DirectoryValue(int n, int field) const;

    std::string m_directory;
    std::uint64_t m_qwEntriesAt = 0;  // where the entries and the holders begin
    std::uint64_t m_qwHoldersAt = 0;
    int m_nInUse = 0;
};

// How a table orders and finds "municipality entry j holds the code with this number".
std::uint64_t HolderKey(std::int32_t code, int j);

// The number of a code of seven ASCII digits, or -1.
inline std::int32_t AllDigitCode(std::string_view code) {
    if (code.size() != 7) return -1;
    std::int32_t value = 0;
    for (const char c : code) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Collects the code prefixes of each municipality, then joins them into the table's entries.
class CPrefixTableBuilder {
public:
    explicit CPrefixTableBuilder(const CHeader& header);

    // Notes the codes of `count` town records of municipality entry j.
    void AddRecords(int j, const CDetail* records, int count);
    CPrefixTable Build() const;

private:
    const CHeader& m_header;
    std::vector<std::bitset<kPrefixEntryCount>> m_aPrefixesOf;  // per municipality entry in use
    std::vector<std::uint64_t> m_aCodeHolders;                  // as in CPrefixTable, unsorted
};

// The table's entry number for a 7-byte code: its first three bytes read like atoi; -1 when that
// gives no entry (a negative number).
int PrefixEntryNumber(std::string_view code);

// The bytes a dictionary writer stores after the 3400th municipality record: the table derived
// from `header` and the records of each municipality entry (runs[j] for entry j; missing runs count
// as empty), in the stored form above.
std::string EncodePrefixTableExtra(const CHeader& header,
                                   const std::vector<std::vector<CDetail>>& runs);
// The same from a table already built.
std::string EncodePrefixTable(const CHeader& header, const CPrefixTable& table);

// Reads a whole stored table from the bytes after the index proper. False, leaving `table`
// unchanged, unless the bytes begin with a well-formed table of the current version whose
// checksums hold and whose fingerprint is that of `header`.
bool DecodePrefixTable(std::string_view extra, const CHeader& header, CPrefixTable& table);
// The same, keeping only the entries.
bool DecodePrefixTable(std::string_view extra, const CHeader& header, PrefixEntries& entries);
