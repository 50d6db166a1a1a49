// The prefix table of one dictionary image, shared by every control on it. A table stored in the
// index is read from the index file a block at a time, each block read and checked the first
// time a code needs it; the table derived
// from the records is made once there is no stored table or as soon as a stored block fails its
// check, and answers from then on. Either way GetAddress sees the table the dictionary's own
// records give.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "dictionary/DictionaryImage.h"
#include "dictionary/PrefixTable.h"
#include "platform/PublishedSlots.h"

class CImagePrefixTable {
public:
    // For no image: an empty table (there are no records to list).
    explicit CImagePrefixTable(const CDictionaryImage* image);

    // Entry n (0..999). Deriving the table raises CFileException when a run cannot be decoded.
    std::string_view Entry(int n) const;
    // False only when municipality entry j holds no record with `code`; true for a code that is
    // not seven ASCII digits. Raises like Entry.
    bool MayHold(int j, std::string_view code) const;
    // The same for the number of a code of seven ASCII digits.
    bool MayHoldNumber(int j, std::int32_t number) const;
    // The holders of the codes of entry n as HolderKey values, ascending. Raises like Entry.
    std::span<const std::uint64_t> HolderKeys(int n) const;
    // Whether the answers come from the stored table.
    bool IsStored() const { return m_bHasStored && !m_derived.Find(0); }

private:
    // Block n of the stored table when it is in use and sound, else null.
    const CStoredPrefixTable::CBlock* StoredBlock(int n) const;
    // Null when block n is unreadable or damaged.
    std::unique_ptr<const CStoredPrefixTable::CBlock> ReadStoredBlock(int n) const;
    const CPrefixTable& DerivedTable() const;
    std::unique_ptr<const CPrefixTable> DeriveTable() const;

    const CDictionaryImage* m_pImage;
    CStoredPrefixTable::Read m_read;
    CStoredPrefixTable m_stored;
    bool m_bHasStored = false;
    CPublishedSlots<CStoredPrefixTable::CBlock> m_blocks{kPrefixEntryCount};
    CPublishedSlots<CPrefixTable> m_derived{1};
};
