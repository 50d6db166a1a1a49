#include "lookup/ImagePrefixTable.h"

#include <algorithm>

CImagePrefixTable::CImagePrefixTable(const CDictionaryImage* image) : m_pImage(image) {
    m_bHasStored = image && m_stored.Open(image->IndexExtra(), image->Header());
}

bool CImagePrefixTable::StoredBlockSound(int n) const {
    const std::uint8_t state = m_aBlockState[n].load(std::memory_order_acquire);
    if (state != kUnchecked) return state == kSound;
    const bool sound = m_stored.CheckBlock(n);
    m_aBlockState[n].store(sound ? kSound : kDamaged, std::memory_order_release);
    return sound;
}

const CPrefixTable& CImagePrefixTable::DerivedTable() const {
    if (const CPrefixTable* table = m_pDerived.load(std::memory_order_acquire)) return *table;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pDerivedOwned) {
        auto table = std::make_unique<CPrefixTable>();
        if (m_pImage) {
            const CHeader& header = m_pImage->Header();
            CPrefixTableBuilder builder(header);
            for (int j = 0; j < std::min<int>(header.m_wIndex2Used, kMunicipalityCapacity); ++j) {
                const std::span<const CDetail> run = m_pImage->Run(j);
                builder.AddRecords(j, run.data(), static_cast<int>(run.size()));
            }
            *table = builder.Build();
        }
        m_pDerivedOwned = std::move(table);
        m_pDerived.store(m_pDerivedOwned.get(), std::memory_order_release);
    }
    return *m_pDerivedOwned;
}

std::string_view CImagePrefixTable::Entry(int n) const {
    if (m_bHasStored && !m_pDerived.load(std::memory_order_acquire) && StoredBlockSound(n)) {
        return m_stored.Entry(n);
    }
    return DerivedTable().m_aEntries[n];
}

bool CImagePrefixTable::MayHold(int j, std::string_view code) const {
    const std::int32_t number = AllDigitCode(code);
    return number < 0 || MayHoldNumber(j, number);
}

bool CImagePrefixTable::MayHoldNumber(int j, std::int32_t number) const {
    const int n = number / 10000;
    if (m_bHasStored && !m_pDerived.load(std::memory_order_acquire) && StoredBlockSound(n)) {
        return m_stored.MayHold(n, j, number);
    }
    return DerivedTable().MayHoldNumber(j, number);
}

std::vector<std::uint64_t> CImagePrefixTable::HolderKeys(int n) const {
    if (m_bHasStored && !m_pDerived.load(std::memory_order_acquire) && StoredBlockSound(n)) {
        return m_stored.HolderKeys(n);
    }
    return DerivedTable().HolderKeys(n);
}
