// The readings (kana) of a dictionary's places: each prefecture's, each municipality's and each
// town record's, as Japan Post's KEN_ALL file gives them, kept so that a reader that knows nothing
// of them opens the dictionary as before.
//
// A town's reading is the reading of its name alone: what the file reads for a note in brackets
// is cut off, the reading of a "XXの次に番地がくる場合" that names a town is XX's, and a record
// without a town name (the catch-all, "XX一円" and the like) has none. Readings are stored as the
// file writes them (half-width katakana, code page 932); readers serve them full-width.
//
// Like the offices, the readings lie in the data file after the last run (after the office block
// when there is one), named by an index section; the builder writes them together with the
// offices, so a dictionary built from KEN_ALL alone stays the bytes it always was.
//
// Index section "TVKN" (dictionary/IndexSections.h; version 1, the checksum FNV-1a of the body), a
//   16-byte body (integers little-endian): 32-bit offset of the reading block in the data file,
//   32-bit byte length of the block, 32-bit length H of the block's head, 32-bit FNV-1a checksum
//   of that head.
// Reading block (in the data file at that offset):
//   head: 4 bytes "TVKB", 16-bit version 1, 16-bit municipality count M (the index's entries in
//   use), 32-bit length R of the runs' readings; then the 47 prefectures' readings as strings (a
//   length byte, or 0xFF and a 16-bit length, and the bytes); then M + 1 32-bit offsets (from
//   the start of the runs' readings) where municipality entry j's readings begin, the last being
//   R, and M 32-bit FNV-1a checksums, one per municipality;
//   runs' readings, municipality entry by entry: the municipality's reading as a string, a 16-bit
//   record count (the run's), then one string per record of the run, in the run's order.
// A reader checks the head the first time it needs a reading and each municipality's readings
// the first time they are asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dictionary/DictionaryImage.h"
#include "dictionary/IndexSections.h"
#include "platform/PublishedSlots.h"

constexpr std::string_view kReadingSectionTag = "TVKN";

// The readings of one municipality: its own and its run's records', in the run's order.
struct CRunReadings {
    std::string m_strMunicipality;
    std::vector<std::string> m_aTowns;

    bool operator==(const CRunReadings&) const = default;
};

// The reading block for the prefectures' readings (47 at most) and the runs' readings, one per
// municipality entry in use.
std::string EncodeReadingBlock(const std::vector<std::string>& prefectures,
                               const std::vector<CRunReadings>& runs);
// The index section for `header` that names a block written at `offset` of the data file.
std::string EncodeReadingSection(const CHeader& header, std::uint64_t offset,
                                 std::string_view block);

// The readings of one dictionary image, read from its data file on demand and kept for the
// image's life. A section of a later version is left alone; a damaged section or block, or one
// made for another index, raises CFileException when it is needed.
class CReadingTable {
public:
    explicit CReadingTable(const CDictionaryImage* image);

    bool HasReadings() const { return m_bPresent; }
    // Prefecture i's reading as stored; "" for an i out of range.
    const std::string& Prefecture(int i) const;
    // Municipality entry j's readings; empty ones for an entry out of range. A run's town
    // readings are as many as its records.
    const CRunReadings& Run(int j) const;

private:
    void OpenHead() const;  // under m_mutex
    std::unique_ptr<const CRunReadings> ReadRun(int j) const;
    std::uint32_t HeadLength() const { return m_section.dwFirst; }
    [[noreturn]] void Damaged(const std::string& what) const;

    const CDictionaryImage* m_pImage;
    bool m_bPresent = false;
    CDataBlockSection m_section;  // first the head's length, second its checksum

    mutable std::mutex m_mutex;
    mutable std::atomic<bool> m_bHeadRead = false;
    mutable std::vector<std::string> m_aPrefectures;  // written once under m_mutex
    mutable std::vector<std::uint32_t> m_aStarts;
    mutable std::vector<std::uint32_t> m_aChecksums;
    mutable CPublishedSlots<CRunReadings>
        m_runs;  // one for each entry in use once the head is read
};
