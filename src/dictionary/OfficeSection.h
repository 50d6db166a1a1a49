// The large-office and post-office-box codes of a dictionary (Japan Post's JIGYOSYO file), stored
// so that a reader that knows nothing of them opens the dictionary as before.
//
// The office records lie in the data file after the last municipality's run, where no index
// offset points; the index file names them with a section after its prefix table. A dictionary
// built without offices has neither, so it is the same bytes as one built before offices existed.
//
// Index section "TVOF" (dictionary/IndexSections.h; version 1, the checksum FNV-1a of the body), a
//   16-byte body (integers little-endian): 32-bit offset of the office block in the data file,
//   32-bit byte length of the block, 32-bit office count, 32-bit FNV-1a checksum of the block's
//   head and directory.
// Office block (in the data file at that offset):
//   4 bytes "TVOB", 16-bit version 1, 32-bit office count, 32-bit length R of the records;
//   directory: 1001 32-bit offsets (counted from the start of the records) where the offices
//   whose code begins with the digits of n = 0..999 begin, the 1001st being R; then 1000 32-bit
//   FNV-1a checksums, one per block of records;
//   records, ascending by code, offices of one code in the file's order, each:
//     32-bit code number (the seven digits as a number) + kind * 2^24 (kind 0 large office,
//     1 PO box), 16-bit municipality entry of the index, then four strings, each a length byte
//     (or 0xFF and a 16-bit length) and its bytes, code page 932:
//     town, the rest of the address as the file writes it (for a PO box with the box in
//     brackets), the office's name, its reading (half-width katakana as the file writes it; readers
//     serve it full-width).
// A reader checks the head and directory when it first needs an office and each block the first
// time one of its codes is asked for, so one answer reads no more than its own block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/DictionaryImage.h"
#include "dictionary/IndexSections.h"
#include "platform/PublishedSlots.h"

enum class EOfficeKind : std::uint8_t { largeOffice = 0, poBox = 1 };

// One office of the JIGYOSYO file.
struct COffice {
    std::string m_strCode;  // seven ASCII digits
    EOfficeKind m_kind = EOfficeKind::largeOffice;
    std::uint16_t m_wMunicipality = 0;  // its municipality's entry in the index
    std::string m_strTown;
    std::string m_strRest;
    std::string m_strName;
    std::string m_strKana;

    bool operator==(const COffice&) const = default;
};

constexpr std::string_view kOfficeSectionTag = "TVOF";
// The most offices one block may hold (the national file's largest block holds a few hundred).
constexpr std::uint32_t kMaxOfficesPerBlock = 65535;

// The office block for `offices`, whose codes are seven ASCII digits (sorted here by code, offices
// of one code kept in order).
std::string EncodeOfficeBlock(std::vector<COffice> offices);
// The index section for `header` that names a block written at `offset` of the data file.
std::string EncodeOfficeSection(const CHeader& header, std::uint64_t offset,
                                std::string_view block);

// The offices of one dictionary image, read from its data file on demand and kept for the image's
// life. A section of a later version is left alone (as a reader that knows no offices would); a
// damaged section or block, or one made for another index, raises CFileException when it is
// needed: it is bad input, and a code must not answer "not found" because of it.
class COfficeTable {
public:
    explicit COfficeTable(const CDictionaryImage* image);

    bool HasOffices() const { return m_bPresent; }
    std::uint32_t OfficeCount() const { return m_section.dwFirst; }
    // The offices with `code` (seven ASCII digits) in the file's order; none for another code.
    std::vector<const COffice*> Find(std::string_view code) const;
    // Every office, block by block (reads them all).
    std::vector<const COffice*> All() const;

private:
    void OpenDirectory() const;  // while a block is read
    const std::vector<COffice>& Block(int n) const;
    std::unique_ptr<const std::vector<COffice>> ReadBlock(int n) const;
    [[noreturn]] void Damaged(const std::string& what) const;

    const CDictionaryImage* m_pImage;
    bool m_bPresent = false;
    CDataBlockSection m_section;  // first the office count, second the head's checksum

    // Read while a block is read, under the blocks' lock.
    mutable bool m_bDirectoryRead = false;
    mutable std::vector<std::uint32_t> m_aStarts;     // 1001
    mutable std::vector<std::uint32_t> m_aChecksums;  // 1000
    CPublishedSlots<std::vector<COffice>> m_blocks{1000};
};
