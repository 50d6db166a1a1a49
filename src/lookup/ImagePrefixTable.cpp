/*
 * Serves prefix-table entries and holder keys from the stored table while its blocks pass their
 * check, and otherwise from a table built out of the records. A failed block makes the caller
 * derive that table, and its presence then turns StoredBlock off for every entry, so later answers
 * come from one table.
 */
#include "lookup/ImagePrefixTable.h"

#include <algorithm>

#include "platform/Errors.h"

CImagePrefixTable::CImagePrefixTable(const CDictionaryImage* image)
    : m_pImage(image), m_read([image](std::uint64_t offset, std::size_t length) {
          return image->ReadIndexExtra(offset, length);
      }) {
    // Without an image the reader holds a null pointer and must not be called. The stored flag
    // stays false, which keeps StoredBlock from reaching it.
    if (!image) return;
    try {
        m_bHasStored = m_stored.Open(m_read, image->IndexExtraSize(), image->Header());
    } catch (const CFileException&) {
        m_bHasStored = false;  // unreadable now: the table is derived from the records
    }
}

const CStoredPrefixTable::CBlock* CImagePrefixTable::StoredBlock(int n) const {
    if (!m_bHasStored || m_derived.Find(0)) return nullptr;
    return m_blocks.GetUnlessFailed(static_cast<std::size_t>(n),
                                    [this, n] { return ReadStoredBlock(n); });
}

std::unique_ptr<const CStoredPrefixTable::CBlock> CImagePrefixTable::ReadStoredBlock(int n) const {
    auto block = std::make_unique<CStoredPrefixTable::CBlock>();
    bool sound = false;
    try {
        sound = m_stored.ReadBlock(n, m_read, *block);
    } catch (const CFileException&) {
        sound = false;  // the index file went unreadable after opening
    }
    // Null marks the block as failed, and the caller falls back to DerivedTable.
    if (!sound) return nullptr;
    return block;
}

const CPrefixTable& CImagePrefixTable::DerivedTable() const {
    return m_derived.Get(0, [this] { return DeriveTable(); });
}

// Reads every municipality run in use, so it costs far more than one stored block. A run that
// cannot be decoded raises through to the caller.
std::unique_ptr<const CPrefixTable> CImagePrefixTable::DeriveTable() const {
    auto table = std::make_unique<CPrefixTable>();
    if (!m_pImage) return table;
    const CHeader& header = m_pImage->Header();
    CPrefixTableBuilder builder(header);
    for (int j = 0; j < header.MunicipalitiesInUse(); ++j) {
        const std::span<const CDetail> run = m_pImage->Run(j);
        builder.AddRecords(j, run.data(), static_cast<int>(run.size()));
    }
    *table = builder.Build();
    return table;
}

std::string_view CImagePrefixTable::Entry(int n) const {
    if (const CStoredPrefixTable::CBlock* block = StoredBlock(n)) return block->strEntry;
    return DerivedTable().m_aEntries[n];
}

bool CImagePrefixTable::MayHold(int j, std::string_view code) const {
    const std::int32_t number = AllDigitCode(code);
    return number < 0 || MayHoldNumber(j, number);
}

bool CImagePrefixTable::MayHoldNumber(int j, std::int32_t number) const {
    // The first three digits choose the entry: 1234567 / 10000 is 123. The keys are ascending, as
    // the binary search needs.
    const std::span<const std::uint64_t> holders = HolderKeys(number / 10000);
    return std::binary_search(holders.begin(), holders.end(), HolderKey(number, j));
}

std::span<const std::uint64_t> CImagePrefixTable::HolderKeys(int n) const {
    if (const CStoredPrefixTable::CBlock* block = StoredBlock(n)) return block->aHolderKeys;
    return DerivedTable().HolderKeys(n);
}
